// SPDX-License-Identifier: MIT
#include "platform/x11/x11idleclock.h"

#include <QGuiApplication>
#include <QtGlobal>

#include <cstdlib>

#include <xcb/screensaver.h>

std::unique_ptr<X11IdleClock> X11IdleClock::create() {
    const auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return nullptr;
    // XWayland and some X servers lack the extension; a request to it would make the server
    // close the connection that Qt shares with us.
    const xcb_query_extension_reply_t* extension =
        xcb_get_extension_data(connection, &xcb_screensaver_id);
    if (!extension || !extension->present) {
        qWarning("Tamsel: the X server has no MIT-SCREEN-SAVER extension; idle time is unknown");
        return nullptr;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    return std::make_unique<X11IdleClock>(connection, screen->root);
}

X11IdleClock::X11IdleClock(xcb_connection_t* connection, xcb_window_t root)
    : m_connection(connection)
    , m_root(root) {}

double X11IdleClock::secondsSinceLastInput() {
    xcb_screensaver_query_info_reply_t* info = xcb_screensaver_query_info_reply(
        m_connection, xcb_screensaver_query_info(m_connection, m_root), nullptr);
    if (!info)
        return 0;
    const double seconds = info->ms_since_user_input / 1000.0;
    std::free(info);
    return seconds;
}
