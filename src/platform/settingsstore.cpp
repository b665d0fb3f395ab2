// SPDX-License-Identifier: MIT
#include "platform/settingsstore.h"

bool SettingsStore::boolValue(const QString& key, bool fallback) const {
    const QVariant stored = value(key);
    switch (stored.typeId()) {
    case QMetaType::Bool:
        return stored.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
        return stored.toLongLong() == 1 ? true : stored.toLongLong() == 0 ? false : fallback;
    case QMetaType::QString: {
        // The settings file keeps every value as text.
        const QString text = stored.toString().trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("1"))
            return true;
        if (text == QLatin1String("false") || text == QLatin1String("0"))
            return false;
        return fallback;
    }
    default:
        return fallback;
    }
}
