// SPDX-License-Identifier: MIT
#include "platform/wayland/waylandclient.h"

#include <QSocketNotifier>
#include <QtGlobal>

#include <algorithm>

#include <wayland-client.h>

std::unique_ptr<WaylandClient> WaylandClient::connect() {
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return nullptr;
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return nullptr;
    return std::make_unique<WaylandClient>(display);
}

WaylandClient::WaylandClient(wl_display* display)
    : m_display(display) {
    static const wl_registry_listener listener{&WaylandClient::global,
                                               &WaylandClient::globalRemove};
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &listener, this);
    roundtrip();
    m_notifier = new QSocketNotifier(wl_display_get_fd(m_display), QSocketNotifier::Read, this);
    QObject::connect(m_notifier, &QSocketNotifier::activated, this, &WaylandClient::dispatch);
}

WaylandClient::~WaylandClient() {
    wl_registry_destroy(m_registry);
    wl_display_disconnect(m_display);
}

bool WaylandClient::has(const char* interface) const {
    return std::any_of(m_globals.cbegin(), m_globals.cend(),
                       [interface](const Global& g) { return g.interface == interface; });
}

QByteArrayList WaylandClient::interfaces() const {
    QByteArrayList names;
    for (const Global& g : m_globals)
        names << g.interface;
    return names;
}

void* WaylandClient::bind(const wl_interface* interface, quint32 version) {
    for (const Global& g : std::as_const(m_globals)) {
        if (g.interface == interface->name)
            return wl_registry_bind(m_registry, g.name, interface, std::min(version, g.version));
    }
    return nullptr;
}

void WaylandClient::roundtrip() {
    wl_display_roundtrip(m_display);
}

void WaylandClient::flush() {
    wl_display_flush(m_display);
}

void WaylandClient::global(void* data, wl_registry*, quint32 name, const char* interface,
                           quint32 version) {
    static_cast<WaylandClient*>(data)->m_globals.append(
        Global{name, QByteArray(interface), version});
}

void WaylandClient::globalRemove(void* data, wl_registry*, quint32 name) {
    auto& globals = static_cast<WaylandClient*>(data)->m_globals;
    globals.removeIf([name](const Global& g) { return g.name == name; });
}

void WaylandClient::dispatch() {
    // The compositor went away: stay quiet instead of spinning on a dead socket.
    if (wl_display_dispatch(m_display) < 0) {
        m_notifier->setEnabled(false);
        return;
    }
    flush();
}
