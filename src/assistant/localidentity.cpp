// SPDX-License-Identifier: MIT
#include "assistant/localidentity.h"

#include "assistant/nibbetwire.h"
#include "platform/settingsstore.h"

LocalIdentity::LocalIdentity(SettingsStore& settings)
    : m_settings(settings) {}

QUuid LocalIdentity::stable(const QString& key) {
    if (const auto uuid = NibbetWire::parseUuid(m_settings.value(key).toString()))
        return *uuid;
    const QUuid made = QUuid::createUuid();
    m_settings.setValue(key, NibbetWire::uuidText(made));
    return made;
}
