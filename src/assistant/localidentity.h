// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QUuid>

class SettingsStore;

// The persistent local user and device identifiers that requests carry.
class LocalIdentity {
public:
    static inline const QString userKey = QStringLiteral("quib.local.userId");
    static inline const QString deviceKey = QStringLiteral("quib.local.deviceId");

    explicit LocalIdentity(SettingsStore& settings);

    // The UUID stored under `key`, made and stored (upper case) on first use or when the
    // stored text is damaged.
    QUuid stable(const QString& key);

private:
    SettingsStore& m_settings;
};
