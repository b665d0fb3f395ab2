// SPDX-License-Identifier: MIT
#pragma once

#include "platform/idleclock.h"

#include <memory>

#include <xcb/xcb.h>

// Idle time from the X server's MIT-SCREEN-SAVER extension (ms_since_user_input), which
// counts real and synthetic (XTEST) input alike. Without the extension the user counts as
// active (0 s).
class X11IdleClock : public IdleClock {
public:
    // On QGuiApplication's X11 connection; none when the application does not run on xcb or
    // the server lacks the extension.
    static std::unique_ptr<X11IdleClock> create();
    X11IdleClock(xcb_connection_t* connection, xcb_window_t root);

    double secondsSinceLastInput() override;

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_root;
};
