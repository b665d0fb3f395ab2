// SPDX-License-Identifier: MIT
#pragma once

#include "platform/browsers/sessionbrowsertabs.h"
#include "platform/desktop/desktopfamily.h"
#include "platform/frontwindow.h"
#include "platform/linux/qtscreens.h"
#include "platform/noidleclock.h"
#include "platform/noscreencapture.h"
#include "platform/nowindowstack.h"
#include "platform/noworkspace.h"
#include "platform/otherappsworkspace.h"
#include "platform/platform.h"
#include "platform/qsettingsstore.h"
#include "platform/systemrandom.h"
#include "platform/timerscheduler.h"
#include "platform/wayland/waylandclient.h"
#include "platform/x11/x11fullscreenwatch.h"
#include "platform/x11/x11screencapture.h"

#include <functional>
#include <memory>

class IdleClock;
class Pointer;
class QWidget;
class WaylandPointer;
class Workspace;

// The real services on an X11 desktop or, through XWayland, a Wayland one, created once by
// the entry point after the application object exists. Where XWayland cannot see something
// (idle time, a native window in front) the desktop's own source is chosen here, once; a
// service no source offers is replaced by its "none" form, so every service is always there.
class X11Platform {
public:
    X11Platform();
    ~X11Platform();
    Platform platform();

    // Whether the pet's panel must bypass the window manager: compositors of the wlroots
    // family centre a managed XWayland window and ignore its moves.
    bool unmanagedPanel() const { return m_family == DesktopFamily::wlroots; }
    // On Wayland the pet's own window is where the pointer shows itself to us.
    void watchPetSurface(QWidget* panel);

private:
    void chooseIdleClock();
    void chooseWorkspace();
    void choosePointer();

    TimerScheduler m_scheduler;
    SystemRandom m_random;
    QSettingsStore m_settings;
    QtScreens m_screens;
    std::unique_ptr<WaylandClient> m_wayland;
    DesktopFamily m_family;
    std::unique_ptr<Workspace> m_workspace;
    NoWorkspace m_noWorkspace;
    // What the features see of the chosen source: our own windows never count as the front.
    std::unique_ptr<OtherAppsWorkspace> m_otherApps;
    std::function<std::optional<FrontWindow>()> m_frontWindow;
    std::unique_ptr<IdleClock> m_idle;
    NoIdleClock m_noIdle;
    SessionBrowserTabs m_browserTabs;
    std::unique_ptr<Pointer> m_pointer;
    WaylandPointer* m_waylandPointer = nullptr;
    X11FullscreenWatch m_fullscreen;
    std::unique_ptr<ScreenCapture> m_screenCapture;
    NoScreenCapture m_noScreenCapture;
    // Where the windows lie: the X server's stack, or the desktop's own list on Wayland.
    std::unique_ptr<WindowStack> m_windowStack;
    // The front-application source's list of windows, where it has one (wlroots).
    WindowStack* m_listedWindows = nullptr;
    NoWindowStack m_noWindowStack;
    QString m_windowsSource = QStringLiteral("none");
};
