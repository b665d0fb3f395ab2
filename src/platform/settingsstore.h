// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QVariant>

// The user's settings under the dotted keys the features name ("tamsel.petOrigin").
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual QVariant value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;
    // Erases every key, ours and any other stored in the same place.
    virtual void clear() = 0;
    bool contains(const QString& key) const { return value(key).isValid(); }
    // A switch: true/false (also as text or 1/0); anything else is `fallback`.
    bool boolValue(const QString& key, bool fallback = false) const;
};
