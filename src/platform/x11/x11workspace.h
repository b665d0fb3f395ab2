// SPDX-License-Identifier: MIT
#pragma once

#include "platform/frontwindow.h"
#include "platform/linux/windowapplications.h"
#include "platform/workspace.h"

#include <QAbstractNativeEventFilter>

#include <memory>

#include <xcb/xcb.h>

// The active application on X11: the window manager names the active window in the
// root's _NET_ACTIVE_WINDOW; its WM_CLASS and _NET_WM_PID name the application
// (WindowApplications). A PropertyNotify on the root tells when that changes; the notification
// goes out only when the application (id or process) differs from the last one announced.
class X11Workspace : public Workspace, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // On QGuiApplication's X11 connection; none when the application does not run on xcb.
    static std::unique_ptr<X11Workspace> create();
    X11Workspace(xcb_connection_t* connection, xcb_window_t root);
    ~X11Workspace() override;

    std::optional<RunningApplication> activeApplication() override;
    // The active window's application id, title and pid, for the browser-address reader.
    std::optional<FrontWindow> frontWindow();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    xcb_window_t activeWindow();
    std::optional<RunningApplication> application(xcb_window_t window);
    QByteArray property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type,
                        quint32 maxBytes = 4096);
    xcb_atom_t atom(const char* name);
    void activeWindowChanged();

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    xcb_atom_t m_netActiveWindow;
    xcb_atom_t m_netWmPid;
    xcb_atom_t m_netWmName;
    xcb_atom_t m_utf8String;
    WindowApplications m_entries;
    std::optional<RunningApplication> m_announced;
};
