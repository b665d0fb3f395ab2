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
        for (const char* yes : {"true", "1", "yes", "on"})
            if (text == QLatin1String(yes))
                return true;
        for (const char* no : {"false", "0", "no", "off"})
            if (text == QLatin1String(no))
                return false;
        return fallback;
    }
    default:
        return fallback;
    }
}
