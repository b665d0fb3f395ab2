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

bool BackendSettingsHolder::usable() const {
    return secretsPending() ? m_settings.addressProblem().isEmpty() : m_settings.isUsable();
}

void BackendSettingsHolder::setSecretsReader(std::function<QCoro::Task<>()> read) {
    const bool wasPending = secretsPending();
    m_readSecrets = std::move(read);
    if (secretsPending() != wasPending)
        Q_EMIT changed();
}

QCoro::Task<> BackendSettingsHolder::readPendingSecrets() const {
    if (!m_readSecrets)
        co_return;
    // A copy: the reader clears itself once it has read.
    const std::function<QCoro::Task<>()> read = m_readSecrets;
    co_await read();
}
