// SPDX-License-Identifier: MIT
#pragma once

#include "platform/secretstore.h"

#include <QHash>

// A keyring in memory; `available` false plays a desktop where no Secret Service answers.
class FakeSecretStore : public SecretStore {
public:
    bool available = true;
    QHash<QString, QString> secrets;

    QCoro::Task<Read> read(QString name) override {
        if (!available)
            co_return Read{std::nullopt, true};
        co_return Read{secrets.contains(name) ? std::optional(secrets.value(name)) : std::nullopt,
                       false};
    }
    QCoro::Task<std::optional<QString>> write(QString name, QString value) override {
        if (!available)
            co_return QStringLiteral("No keyring answers.");
        secrets.insert(name, value);
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> remove(QString name) override {
        if (!available)
            co_return QStringLiteral("No keyring answers.");
        secrets.remove(name);
        co_return std::nullopt;
    }
};
