// SPDX-License-Identifier: MIT
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A headless Wayland compositor with XWayland for an end-to-end test, stopped with the
// object: mutter (GNOME's compositor) or the whole GNOME Shell, KWin (each on private buses),
// or sway (which refuses to run as root, so it and its clients run as `nobody`).
class WaylandSession {
public:
    enum class Compositor { mutter, gnomeShell, kwin, sway };

    // None, with the reason, when the compositor is not installed or does not come up.
    // GNOME Shell starts with the extensions in `extensionDirs` (folders named by UUID).
    static std::unique_ptr<WaylandSession> start(Compositor compositor, QString* whyNot,
                                                 const QStringList& extensionDirs = {});
    ~WaylandSession();
    // The installed GNOME Shell's major version (43 for 43.9); 0 without one.
    static int gnomeShellVersion();

    // What the app needs to reach this session: its Wayland socket, XWayland and the bus.
    QProcessEnvironment appEnvironment(QProcessEnvironment base) const;
    // Points this process's X11 tools (xdotool, xwininfo, xprop) at the session's XWayland.
    void useForX11Tools() const;
    // Starts a client of the compositor.
    bool launch(const QStringList& command);
    // Opens a native Wayland window (foot on sway, a GTK 4 window elsewhere) with this app id.
    bool openNativeWindow(const QString& appId);
    QString busAddress() const { return m_busAddress; }
    // sway's `swaymsg` answer to a command or a query.
    QString swaymsg(const QStringList& args) const;

private:
    explicit WaylandSession(Compositor compositor);
    QProcessEnvironment serverEnvironment() const;
    bool waitForServerLog(const QRegularExpression& line, QRegularExpressionMatch* match,
                          const QString& name, QString* whyNot);
    bool startMutter(QString* whyNot, const QStringList& extensionDirs);
    bool startKWin(QString* whyNot);
    bool startSway(QString* whyNot);
    QStringList asNobody(const QStringList& command) const;

    Compositor m_compositor;
    QTemporaryDir m_runtime;
    QProcess m_bus;
    QProcess m_systemBus;
    QProcess m_server;
    QList<QProcess*> m_clients;
    QString m_waylandDisplay;
    QString m_x11Display;
    QString m_xauthority;
    QString m_busAddress;
};
