// SPDX-License-Identifier: MIT
#include "platform/qsettingsstore.h"

#include "platform/standardfolders.h"

QSettingsStore::QSettingsStore()
    : QSettingsStore(defaultPath()) {}

QSettingsStore::QSettingsStore(const QString& path)
    : m_settings(path, QSettings::IniFormat) {}

QString QSettingsStore::defaultPath() {
    return StandardFolders::configDir() + QStringLiteral("/Tamsel.conf");
}

QVariant QSettingsStore::value(const QString& key) const {
    return m_settings.value(key);
}

void QSettingsStore::setValue(const QString& key, const QVariant& value) {
    m_settings.setValue(key, value);
}

void QSettingsStore::remove(const QString& key) {
    m_settings.remove(key);
}

void QSettingsStore::clear() {
    m_settings.clear();
    m_settings.sync();
}
