// SPDX-License-Identifier: MIT
#include "platform/desktop/desktopfamily.h"

#include <QStringList>

namespace DesktopFamilies {

DesktopFamily detect(const QByteArrayList& waylandGlobals, const QString& currentDesktop) {
    if (waylandGlobals.isEmpty())
        return DesktopFamily::x11;
    // The compositors' own globals are surer than a variable a session script may have set.
    if (waylandGlobals.contains("gtk_shell1"))
        return DesktopFamily::gnome;
    if (waylandGlobals.contains("org_kde_plasma_shell") ||
        waylandGlobals.contains("org_kde_plasma_window_management"))
        return DesktopFamily::kde;
    if (waylandGlobals.contains("zwlr_layer_shell_v1") ||
        waylandGlobals.contains("zwlr_foreign_toplevel_manager_v1"))
        return DesktopFamily::wlroots;
    const QStringList desktops = currentDesktop.toLower().split(QLatin1Char(':'));
    if (desktops.contains(QStringLiteral("gnome")))
        return DesktopFamily::gnome;
    if (desktops.contains(QStringLiteral("kde")))
        return DesktopFamily::kde;
    return DesktopFamily::otherWayland;
}

QString name(DesktopFamily family) {
    switch (family) {
    case DesktopFamily::x11:
        return QStringLiteral("x11");
    case DesktopFamily::gnome:
        return QStringLiteral("gnome");
    case DesktopFamily::kde:
        return QStringLiteral("kde");
    case DesktopFamily::wlroots:
        return QStringLiteral("wlroots");
    case DesktopFamily::otherWayland:
        break;
    }
    return QStringLiteral("wayland");
}

} // namespace DesktopFamilies
