// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayList>
#include <QList>
#include <QObject>

#include <memory>

struct wl_display;
struct wl_registry;
struct wl_interface;
class QSocketNotifier;

// A connection of our own to the Wayland compositor, beside Qt's X11 one, for what XWayland
// cannot tell: idle time and the front window. Events are read when the socket has some,
// so it costs nothing while the compositor is quiet.
class WaylandClient : public QObject {
    Q_OBJECT
public:
    // None outside a Wayland session (no WAYLAND_DISPLAY) or when the connection fails.
    static std::unique_ptr<WaylandClient> connect();
    explicit WaylandClient(wl_display* display);
    ~WaylandClient() override;

    bool has(const char* interface) const;
    // The interface names the compositor offers.
    QByteArrayList interfaces() const;
    // Binds the first global of this interface, at most at `version`; null when absent.
    void* bind(const wl_interface* interface, quint32 version);
    // Sends what was asked and waits for the answers; only while setting up.
    void roundtrip();
    void flush();

private:
    struct Global {
        quint32 name;
        QByteArray interface;
        quint32 version;
    };

    static void global(void* data, wl_registry* registry, quint32 name, const char* interface,
                       quint32 version);
    static void globalRemove(void* data, wl_registry* registry, quint32 name);
    void dispatch();

    wl_display* m_display;
    wl_registry* m_registry = nullptr;
    QList<Global> m_globals;
    QSocketNotifier* m_notifier = nullptr;
};
