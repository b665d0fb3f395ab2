// SPDX-License-Identifier: MIT
#pragma once

#include "platform/settingsstore.h"

#include <QSettings>

// Settings in an INI file, by default ~/.config/Tamsel/Tamsel.conf.
class QSettingsStore : public SettingsStore {
public:
    QSettingsStore();
    explicit QSettingsStore(const QString& path);

    static QString defaultPath();

    QVariant value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;
    void clear() override;

private:
    mutable QSettings m_settings;
};
