// SPDX-License-Identifier: MIT
#include "platform/x11/x11fullscreenwatch.h"

#include "platform/globalspace.h"
#include "platform/linux/qtscreens.h"
#include "platform/x11/xcbreply.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

X11FullscreenWatch::X11FullscreenWatch(QObject* parent)
    : FullscreenWatch(parent) {
    // A connection of our own: selecting events on other clients' windows through Qt's would
    // change the event masks Qt keeps on its own windows.
    int screenNumber = 0;
    m_connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    m_root = it.data->root;
    m_netActiveWindow = atom("_NET_ACTIVE_WINDOW");
    m_netWmState = atom("_NET_WM_STATE");
    m_fullscreenState = atom("_NET_WM_STATE_FULLSCREEN");
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    m_notifier =
        new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11FullscreenWatch::readEvents);
    refresh();
    readEvents();
}

X11FullscreenWatch::~X11FullscreenWatch() {
    delete m_notifier; // before its socket closes
    if (m_connection)
        xcb_disconnect(m_connection);
}

std::uint32_t X11FullscreenWatch::atom(const char* name) {
    auto r = reply(xcb_intern_atom_reply(
        m_connection,
        xcb_intern_atom(m_connection, false, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return r ? r->atom : std::uint32_t{XCB_ATOM_NONE};
}

std::uint32_t X11FullscreenWatch::activeWindow() {
    auto r = reply(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, false, m_root, m_netActiveWindow, XCB_ATOM_WINDOW, 0, 1),
        nullptr));
    if (!r || r->type != XCB_ATOM_WINDOW || xcb_get_property_value_length(r.get()) != 4)
        return XCB_WINDOW_NONE;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
}

bool X11FullscreenWatch::isFullscreen(std::uint32_t window) {
    auto r = reply(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, false, window, m_netWmState, XCB_ATOM_ATOM, 0, 64),
        nullptr));
    if (!r || r->type != XCB_ATOM_ATOM)
        return false;
    const auto* states = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
    const int count = xcb_get_property_value_length(r.get()) / 4;
    for (int i = 0; i < count; ++i)
        if (states[i] == m_fullscreenState)
            return true;
    return false;
}

std::optional<QRectF> X11FullscreenWatch::frameOf(std::uint32_t window) {
    auto geometry = reply(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    auto origin = reply(xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr));
    if (!geometry || !origin)
        return std::nullopt;
    // The server counts device pixels; Qt's desktop coordinates are logical pixels.
    const QScreen* primary = QGuiApplication::primaryScreen();
    const double dpr = primary ? primary->devicePixelRatio() : 1;
    const QRectF pixels(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    const QRectF logical(pixels.topLeft() / dpr, pixels.size() / dpr);
    return GlobalSpace::rectFromQt(logical, QtScreens::primaryBottom());
}

bool X11FullscreenWatch::drainEvents() {
    bool relevant = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
            relevant =
                relevant || notify->atom == m_netActiveWindow || notify->atom == m_netWmState;
            break;
        }
        case XCB_CONFIGURE_NOTIFY:
        case XCB_DESTROY_NOTIFY:
        case XCB_UNMAP_NOTIFY:
            relevant = true;
            break;
        default: // errors about a window that went away meanwhile, among others
            break;
        }
        std::free(event);
    }
    return relevant;
}

void X11FullscreenWatch::readEvents() {
    // Replies read while refreshing may queue events the socket will not announce again.
    for (int round = 0; round < 8 && drainEvents(); ++round)
        refresh();
    if (xcb_connection_has_error(m_connection)) {
        m_notifier->setEnabled(false);
        if (m_frame) {
            m_frame.reset();
            Q_EMIT changed();
        }
    }
}

void X11FullscreenWatch::refresh() {
    const std::uint32_t active = activeWindow();
    if (active != m_watched) {
        const std::uint32_t none = 0;
        if (m_watched != XCB_WINDOW_NONE)
            xcb_change_window_attributes(m_connection, m_watched, XCB_CW_EVENT_MASK, &none);
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        if (active != XCB_WINDOW_NONE)
            xcb_change_window_attributes(m_connection, active, XCB_CW_EVENT_MASK, &mask);
        m_watched = active;
    }
    std::optional<QRectF> frame;
    if (active != XCB_WINDOW_NONE && isFullscreen(active))
        frame = frameOf(active);
    xcb_flush(m_connection);
    if (frame == m_frame)
        return;
    m_frame = frame;
    Q_EMIT changed();
}
