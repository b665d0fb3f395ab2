// SPDX-License-Identifier: MIT
#pragma once

#include "platform/linux/sessionbrowsertabs.h"
#include "platform/noidleclock.h"
#include "platform/noworkspace.h"
#include "platform/platform.h"
#include "platform/qsettingsstore.h"
#include "platform/systemrandom.h"
#include "platform/timerscheduler.h"
#include "platform/x11/qtscreens.h"
#include "platform/x11/x11idleclock.h"
#include "platform/x11/x11pointer.h"
#include "platform/x11/x11workspace.h"

#include <memory>

// The real services on an X11 desktop, created once by the entry point after the
// application object exists. A service the X server cannot offer is replaced by its "none"
// form, so every service is always there.
class X11Platform {
public:
    X11Platform();
    Platform platform();

private:
    TimerScheduler m_scheduler;
    SystemRandom m_random;
    QSettingsStore m_settings;
    QtScreens m_screens;
    std::unique_ptr<X11Workspace> m_x11Workspace;
    NoWorkspace m_noWorkspace;
    std::unique_ptr<X11IdleClock> m_x11Idle;
    NoIdleClock m_noIdle;
    SessionBrowserTabs m_browserTabs;
    X11Pointer m_pointer;
};
