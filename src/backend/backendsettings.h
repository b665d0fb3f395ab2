// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QUrl>

class QProcessEnvironment;
class SettingsStore;

// Where the hosted backend lives and how the app identifies itself to it: one value. The app
// loads it at start from TAMSEL_BACKEND_URL, TAMSEL_BACKEND_KEY and TAMSEL_BACKEND_SECRET,
// each falling back to the "url", "key" and "secret" entries of ~/.config/Tamsel/backend.conf,
// into the run's BackendSettingsHolder, which may be given other values later. Nothing is
// built in. The key and the secret are never written to a log, a trace, an error text or the
// screen.
class BackendSettings {
public:
    BackendSettings() = default;
    BackendSettings(const QString& baseUrl, const QString& apiKey, const QString& sharedSecret);

    // `environment` first, then `file` (backend.conf).
    static BackendSettings load(const QProcessEnvironment& environment, const SettingsStore& file);
    // backend.conf in the config folder.
    static QString defaultFile();

    // Empty when requests can be sent; otherwise why not, in words fit for a user (never
    // quoting a value).
    QString problem() const;
    bool isUsable() const { return problem().isEmpty(); }
    // problem() of the address alone, whatever the key and the secret.
    QString addressProblem() const;
    // How a user sets a backend up, in a sentence that follows "… needs a backend: ".
    static QString setupHint();

    // The base URL without trailing slashes, as configured.
    QString baseUrl() const { return m_baseUrl; }
    QString apiKey() const { return m_apiKey; }
    QString sharedSecret() const { return m_sharedSecret; }

    // Why `url` may not carry the key and the secret: it must be an absolute https URL, or
    // plain http to a loopback host. Empty when it may.
    static QString urlProblem(const QUrl& url);

    friend bool operator==(const BackendSettings&, const BackendSettings&) = default;

private:
    QString m_baseUrl;
    QString m_apiKey;
    QString m_sharedSecret;
};
