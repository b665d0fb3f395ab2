// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include <functional>

// The kitten in the system tray (StatusNotifierItem where the desktop has a watcher, XEmbed
// otherwise). A left click calls onLeftClick; a right click opens the menu, which
// `fillMenu` fills afresh each time it opens.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    static inline const QString glyph = QStringLiteral("🐱");
    static inline const QString toolTip = QStringLiteral("Tamsel — your desktop kitten");

    explicit TrayIcon(std::function<void(QMenu&)> fillMenu, QObject* parent = nullptr);

    // False on a desktop with no tray at all (GNOME without the AppIndicator extension).
    static bool trayAvailable();
    // `text` drawn with the colour emoji font at the size the tray asks for, so it stays sharp
    // on every scale factor.
    static QIcon glyphIcon(const QString& text);

    std::function<void()> onLeftClick;

    QSystemTrayIcon& trayIcon() { return m_trayIcon; }
    QMenu& menu() { return m_menu; }

private:
    void activated(QSystemTrayIcon::ActivationReason reason);
    void refillMenu();

    std::function<void(QMenu&)> m_fillMenu;
    QMenu m_menu;
    QSystemTrayIcon m_trayIcon;
};
