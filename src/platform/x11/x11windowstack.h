// SPDX-License-Identifier: MIT
#pragma once

#include "platform/linux/windowapplications.h"
#include "platform/windowstack.h"

#include <QByteArray>

#include <memory>

#include <xcb/xcb.h>

// The windows of an X11 desktop: the window manager lists its clients bottom to top in the
// root's _NET_CLIENT_LIST_STACKING (without a window manager the root's children are the
// clients) and puts the frame's widths in each one's _NET_FRAME_EXTENTS. Unmanaged windows
// that name their application (menus, pop-ups) come on top. Every question to the server is
// sent before the first answer is read, so a look costs one round trip.
class X11WindowStack : public WindowStack {
public:
    // On QGuiApplication's X11 connection; none when the application does not run on xcb.
    static std::unique_ptr<X11WindowStack> create();
    X11WindowStack(xcb_connection_t* connection, xcb_window_t root);

    QCoro::Task<std::optional<QList<StackedWindow>>> windows() override;
    // The same, at once.
    std::optional<QList<StackedWindow>> windowsNow();

private:
    xcb_atom_t atom(const char* name);

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    xcb_atom_t m_clientListStacking;
    xcb_atom_t m_activeWindow;
    xcb_atom_t m_frameExtents;
    xcb_atom_t m_wmPid;
    xcb_atom_t m_wmName;
    xcb_atom_t m_wmState;
    xcb_atom_t m_hidden;
    xcb_atom_t m_utf8String;
    WindowApplications m_entries;
};
