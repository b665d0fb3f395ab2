// SPDX-License-Identifier: MIT
#pragma once

#include "platform/settingsstore.h"

#include <QVariantMap>

class MemorySettings : public SettingsStore {
public:
    QVariant value(const QString& key) const override { return m_values.value(key); }
    void setValue(const QString& key, const QVariant& value) override { m_values[key] = value; }
    void remove(const QString& key) override { m_values.remove(key); }
    void clear() override { m_values.clear(); }

private:
    QVariantMap m_values;
};
