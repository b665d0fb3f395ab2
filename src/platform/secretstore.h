// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// The desktop's keyring (the freedesktop Secret Service: GNOME Keyring, KWallet, KeePassXC),
// holding a few named secrets of the app.
class SecretStore {
public:
    struct Read {
        std::optional<QString> value; // none: nothing stored under the name, or no keyring
        bool unavailable = false;     // no keyring answered
    };

    virtual ~SecretStore() = default;
    virtual QCoro::Task<Read> read(QString name) = 0;
    // Each answers why it failed, none when it worked; `unavailable` tells a missing keyring.
    virtual QCoro::Task<std::optional<QString>> write(QString name, QString value) = 0;
    virtual QCoro::Task<std::optional<QString>> remove(QString name) = 0;
};
