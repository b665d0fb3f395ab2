// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayList>
#include <QString>

// Which kind of desktop the app runs on, as far as placing the pet and reading the front
// window differ between them.
enum class DesktopFamily {
    x11,     // an X11 session: the window manager does everything asked of it
    gnome,   // mutter: keeps an XWayland window's position and stacking
    kde,     // KWin: the same
    wlroots, // sway, labwc, Hyprland: place managed XWayland windows themselves
    otherWayland,
};

namespace DesktopFamilies {
// From the Wayland compositor's globals (empty outside Wayland) and XDG_CURRENT_DESKTOP.
DesktopFamily detect(const QByteArrayList& waylandGlobals, const QString& currentDesktop);
QString name(DesktopFamily family);
} // namespace DesktopFamilies
