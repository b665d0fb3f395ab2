// SPDX-License-Identifier: MIT
#include "backend/backendsettingsholder.h"

#include <utility>

BackendSettingsHolder::BackendSettingsHolder(BackendSettings settings, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings)) {}

BackendSettingsHolder::~BackendSettingsHolder() = default;

void BackendSettingsHolder::set(const BackendSettings& settings) {
    if (m_settings == settings)
        return;
    m_settings = settings;
    Q_EMIT changed();
}
