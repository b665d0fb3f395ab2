// SPDX-License-Identifier: MIT
#pragma once

#include "backend/backendsettings.h"

#include <QObject>

// The backend settings of the run, in one place. BackendClient reads them at each send, so a
// change (a settings window giving another address, key or secret) is used by the very next
// request of every feature; nothing keeps a copy of its own.
class BackendSettingsHolder : public QObject {
    Q_OBJECT

public:
    explicit BackendSettingsHolder(BackendSettings settings = {}, QObject* parent = nullptr);
    ~BackendSettingsHolder() override;

    // As they are now.
    BackendSettings settings() const { return m_settings; }
    // Takes `settings` in place of the current ones; changed() follows when they differ.
    void set(const BackendSettings& settings);

Q_SIGNALS:
    void changed();

private:
    BackendSettings m_settings;
};
