// SPDX-License-Identifier: MIT
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A headless Wayland compositor with XWayland for an end-to-end test, stopped with the
// object: mutter (GNOME's compositor, on a private session bus) or sway (which refuses to
// run as root, so it and its clients run as `nobody`).
class WaylandSession {
public:
    enum class Compositor { mutter, sway };

    // None, with the reason, when the compositor is not installed or does not come up.
    static std::unique_ptr<WaylandSession> start(Compositor compositor, QString* whyNot);
    ~WaylandSession();

    // What the app needs to reach this session: its Wayland socket, XWayland and the bus.
    QProcessEnvironment appEnvironment(QProcessEnvironment base) const;
    // Points this process's X11 tools (xdotool, xwininfo, xprop) at the session's XWayland.
    void useForX11Tools() const;
    // Starts a client of the compositor, e.g. a native Wayland window.
    bool launch(const QStringList& command);
    // sway's `swaymsg` answer to a command or a query.
    QString swaymsg(const QStringList& args) const;

private:
    explicit WaylandSession(Compositor compositor);
    bool startMutter(QString* whyNot);
    bool startSway(QString* whyNot);
    QStringList asNobody(const QStringList& command) const;

    Compositor m_compositor;
    QTemporaryDir m_runtime;
    QProcess m_bus;
    QProcess m_server;
    QList<QProcess*> m_clients;
    QString m_waylandDisplay;
    QString m_x11Display;
    QString m_xauthority;
    QString m_busAddress;
};
