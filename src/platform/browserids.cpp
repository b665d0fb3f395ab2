// SPDX-License-Identifier: MIT
#include "platform/browserids.h"

#include <QHash>

namespace {

// Variant (lower case) → supported id. Desktop-entry ids of distribution, Flatpak and snap
// packages ("<snap>_<app>"), and WM_CLASS names where they differ from those.
const QHash<QString, QString>& variants() {
    static const QHash<QString, QString> table = {
        // Firefox: Debian ESR, Flatpak, snap, Mozilla's own tarball and its window class.
        {QStringLiteral("firefox"), QStringLiteral("firefox")},
        {QStringLiteral("firefox-esr"), QStringLiteral("firefox")},
        {QStringLiteral("org.mozilla.firefox"), QStringLiteral("firefox")},
        {QStringLiteral("firefox_firefox"), QStringLiteral("firefox")},
        {QStringLiteral("firefox-bin"), QStringLiteral("firefox")},
        // Chrome and its unstable channel (Flatpak "ChromeDev").
        {QStringLiteral("google-chrome"), QStringLiteral("google-chrome")},
        {QStringLiteral("google-chrome-stable"), QStringLiteral("google-chrome")},
        {QStringLiteral("com.google.chrome"), QStringLiteral("google-chrome")},
        {QStringLiteral("google-chrome-unstable"), QStringLiteral("google-chrome-unstable")},
        {QStringLiteral("com.google.chromedev"), QStringLiteral("google-chrome-unstable")},
        // Brave.
        {QStringLiteral("brave-browser"), QStringLiteral("brave-browser")},
        {QStringLiteral("brave-browser-stable"), QStringLiteral("brave-browser")},
        {QStringLiteral("com.brave.browser"), QStringLiteral("brave-browser")},
        {QStringLiteral("brave_brave"), QStringLiteral("brave-browser")},
        // Edge.
        {QStringLiteral("microsoft-edge"), QStringLiteral("microsoft-edge")},
        {QStringLiteral("microsoft-edge-stable"), QStringLiteral("microsoft-edge")},
        {QStringLiteral("com.microsoft.edge"), QStringLiteral("microsoft-edge")},
        // Chromium: Debian, older Ubuntu, Flatpak, snap.
        {QStringLiteral("chromium"), QStringLiteral("chromium")},
        {QStringLiteral("chromium-browser"), QStringLiteral("chromium")},
        {QStringLiteral("org.chromium.chromium"), QStringLiteral("chromium")},
        {QStringLiteral("chromium_chromium"), QStringLiteral("chromium")},
    };
    return table;
}

} // namespace

std::optional<QString> BrowserIds::browserId(const QString& variant) {
    const auto it = variants().constFind(variant.toLower());
    if (it == variants().cend())
        return std::nullopt;
    return *it;
}

QString BrowserIds::normalize(const QString& id) {
    return browserId(id).value_or(id);
}

bool BrowserIds::isFirefoxFamily(const QString& browserId) {
    return browserId == QLatin1String("firefox");
}
