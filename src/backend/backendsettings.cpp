// SPDX-License-Identifier: MIT
#include "backend/backendsettings.h"

#include "platform/settingsstore.h"
#include "platform/standardfolders.h"

#include <QProcessEnvironment>

namespace {

QString setting(const QProcessEnvironment& environment, const QString& environmentName,
                const SettingsStore& file, const QString& fileKey) {
    const QString fromEnvironment = environment.value(environmentName).trimmed();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return file.value(fileKey).toString().trimmed();
}

// A header value with a control character would break the request apart.
bool isHeaderSafe(const QString& value) {
    for (const QChar c : value)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.unicode() > 0x7e)
            return false;
    return true;
}

// The host as QUrl gives it: a dotted IPv4 address, or a compressed lower-case IPv6 one.
// Checked here rather than with Qt's network classes, which a resting pet does not load.
bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
        host == QLatin1String("::1"))
        return true;
    const QString mapped = QStringLiteral("::ffff:");
    const QString v4 =
        host.startsWith(mapped, Qt::CaseInsensitive) ? host.mid(mapped.size()) : host;
    const QStringList parts = v4.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString& part : parts) {
        bool number = false;
        const uint value = part.toUInt(&number);
        if (!number || value > 255 || !part.front().isDigit())
            return false;
    }
    return parts.front().toUInt() == 127;
}

} // namespace

BackendSettings::BackendSettings(const QString& baseUrl, const QString& apiKey,
                                 const QString& sharedSecret)
    : m_baseUrl(baseUrl.trimmed())
    , m_apiKey(apiKey.trimmed())
    , m_sharedSecret(sharedSecret.trimmed()) {
    while (m_baseUrl.endsWith(QLatin1Char('/')))
        m_baseUrl.chop(1);
}

BackendSettings BackendSettings::load(const QProcessEnvironment& environment,
                                      const SettingsStore& file) {
    return BackendSettings(
        setting(environment, QStringLiteral("TAMSEL_BACKEND_URL"), file, QStringLiteral("url")),
        setting(environment, QStringLiteral("TAMSEL_BACKEND_KEY"), file, QStringLiteral("key")),
        setting(environment, QStringLiteral("TAMSEL_BACKEND_SECRET"), file,
                QStringLiteral("secret")));
}

QString BackendSettings::defaultFile() {
    return StandardFolders::configDir() + QStringLiteral("/backend.conf");
}

QString BackendSettings::setupHint() {
    return QStringLiteral("open Settings… from the tray or the pet’s menu and enter your "
                          "backend’s address, key and secret under Backend.");
}

QString BackendSettings::problem() const {
    const QString addressIssue = addressProblem();
    if (!addressIssue.isEmpty())
        return addressIssue;
    if (m_apiKey.isEmpty())
        return QStringLiteral("The backend API key is not set.");
    if (m_sharedSecret.isEmpty())
        return QStringLiteral("The backend shared secret is not set.");
    if (!isHeaderSafe(m_apiKey) || !isHeaderSafe(m_sharedSecret))
        return QStringLiteral("The backend API key or shared secret holds characters that "
                              "cannot be sent.");
    return {};
}

QString BackendSettings::addressProblem() const {
    if (m_baseUrl.isEmpty())
        return QStringLiteral("No backend configured: open Settings, Backend, to set one up.");
    const QString urlIssue = urlProblem(QUrl(m_baseUrl, QUrl::StrictMode));
    if (!urlIssue.isEmpty())
        return urlIssue;
    const QUrl url(m_baseUrl, QUrl::StrictMode);
    if (url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty())
        return QStringLiteral("The backend URL must be a plain address without user name, "
                              "query or fragment.");
    return {};
}

QString BackendSettings::urlProblem(const QUrl& url) {
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return QStringLiteral("The backend URL is not a valid absolute URL.");
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return {};
    if (scheme == QLatin1String("http") && isLoopbackHost(url.host()))
        return {};
    return QStringLiteral("The backend URL must use https (plain http only to this computer).");
}
