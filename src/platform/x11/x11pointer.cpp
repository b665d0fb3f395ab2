// SPDX-License-Identifier: MIT
#include "platform/x11/x11pointer.h"

#include "platform/globalspace.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <cstdlib>

X11Pointer::X11Pointer(QObject* parent)
    : Pointer(parent) {}

X11Pointer::~X11Pointer() {
    delete m_notifier; // before its socket closes
    if (m_connection)
        xcb_disconnect(m_connection);
}

QPointF X11Pointer::location() const {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return {};
    const QRect geometry = primary->geometry();
    return GlobalSpace::pointFromQt(QCursor::pos(), geometry.y() + geometry.height());
}

void X11Pointer::setMonitoring(bool on) {
    if (on == m_monitoring)
        return;
    m_monitoring = on;
    if (on && !m_connection && !connectToServer())
        return;
    if (!m_broken)
        selectRawMotion(on);
}

bool X11Pointer::connectToServer() {
    // A connection of our own keeps Qt's event handling out of the raw event stream.
    int screenNumber = 0;
    m_connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(m_connection)) {
        m_broken = true;
        return false;
    }
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(m_connection, &xcb_input_id);
    if (!ext || !ext->present) {
        m_broken = true;
        return false;
    }
    m_xinputOpcode = ext->major_opcode;
    // Raw events reach the root window whatever grabs are active from XInput 2.1 on.
    auto* version = xcb_input_xi_query_version_reply(
        m_connection, xcb_input_xi_query_version(m_connection, 2, 2), nullptr);
    const bool recent = version && (version->major_version > 2 ||
                                    (version->major_version == 2 && version->minor_version >= 1));
    std::free(version);
    if (!recent) {
        m_broken = true;
        return false;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    m_root = it.data->root;
    m_notifier =
        new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11Pointer::readEvents);
    return true;
}

void X11Pointer::selectRawMotion(bool on) {
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t bits;
    } mask{};
    mask.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    mask.head.mask_len = 1;
    mask.bits = on ? XCB_INPUT_XI_EVENT_MASK_RAW_MOTION : 0;
    xcb_input_xi_select_events(m_connection, m_root, 1, &mask.head);
    xcb_flush(m_connection);
    // Replies read while selecting may have queued events the socket will not announce.
    readEvents();
}

void X11Pointer::readEvents() {
    bool sawMotion = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        if ((event->response_type & 0x7f) == XCB_GE_GENERIC) {
            const auto* generic = reinterpret_cast<xcb_ge_generic_event_t*>(event);
            sawMotion = sawMotion || (generic->extension == m_xinputOpcode &&
                                      generic->event_type == XCB_INPUT_RAW_MOTION);
        }
        std::free(event);
    }
    if (xcb_connection_has_error(m_connection)) {
        m_broken = true;
        m_notifier->setEnabled(false);
        return;
    }
    // One report per wake-up: a burst of raw events costs one location read.
    if (sawMotion && m_monitoring)
        Q_EMIT moved(reportedLocation());
}

QPointF X11Pointer::reportedLocation() const {
    // Asking on our own connection spares Qt's event thread a wake-up per report. Its root
    // coordinates are device pixels, which are Qt's points only when nothing is scaled.
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return {};
    const auto screens = QGuiApplication::screens();
    const bool unscaled = std::all_of(screens.begin(), screens.end(),
                                      [](const QScreen* s) { return s->devicePixelRatio() == 1; });
    if (!unscaled)
        return location();
    auto* reply =
        xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr);
    if (!reply)
        return location();
    const QPoint root(reply->root_x, reply->root_y);
    std::free(reply);
    const QRect geometry = primary->geometry();
    return GlobalSpace::pointFromQt(root, geometry.y() + geometry.height());
}
