// SPDX-License-Identifier: MIT
#pragma once

#include "backend/backendsettings.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>

// The backend settings of the run, in one place. BackendClient reads them at each send, so a
// change (a settings window giving another address, key or secret) is used by the very next
// request of every feature; nothing keeps a copy of its own. The key and the secret kept in
// the keyring are read on first need, not at start: until then they are pending.
class BackendSettingsHolder : public QObject {
    Q_OBJECT

public:
    explicit BackendSettingsHolder(BackendSettings settings = {}, QObject* parent = nullptr);
    ~BackendSettingsHolder() override;

    // As they are now.
    BackendSettings settings() const { return m_settings; }
    // Takes `settings` in place of the current ones; changed() follows when they differ.
    void set(const BackendSettings& settings);

    // Whether the key and the secret are still to be read.
    bool secretsPending() const { return static_cast<bool>(m_readSecrets); }
    // Whether requests can go out: the settings have no problem(), or, while the key and the
    // secret are pending, the address has none.
    bool usable() const;
    // How the pending key and secret are read; an empty function once they are known.
    // changed() follows when they become pending or stop being so.
    void setSecretsReader(std::function<QCoro::Task<>()> read);
    // Reads the pending key and secret and answers once they are known (at once when none
    // are pending).
    QCoro::Task<> readPendingSecrets() const;

Q_SIGNALS:
    void changed();

private:
    BackendSettings m_settings;
    std::function<QCoro::Task<>()> m_readSecrets;
};
