// SPDX-License-Identifier: MIT
#pragma once

#include "platform/secretstore.h"

// The Secret Service through QtKeychain, under the service name "Tamsel". QtKeychain's own
// fallback to a plain-text file is off: where no keyring answers, the caller decides.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("Tamsel"));

    QCoro::Task<Read> read(QString name) override;
    QCoro::Task<std::optional<QString>> write(QString name, QString value) override;
    QCoro::Task<std::optional<QString>> remove(QString name) override;

private:
    QString m_service;
};
