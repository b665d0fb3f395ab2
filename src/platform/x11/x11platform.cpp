// SPDX-License-Identifier: MIT
#include "platform/x11/x11platform.h"

#include "platform/linux/portalscreencapture.h"

namespace {

// The app itself runs through XWayland; an X11 grab there would show only XWayland windows.
bool isWaylandSession() {
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
           qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

std::unique_ptr<ScreenCapture> makeScreenCapture() {
    if (isWaylandSession())
        return std::make_unique<PortalScreenCapture>();
    return X11ScreenCapture::create();
}

} // namespace

X11Platform::X11Platform()
    : m_workspace(X11Workspace::create())
    , m_idle(X11IdleClock::create())
    , m_browserTabs([this] { return m_workspace ? m_workspace->frontWindow() : std::nullopt; })
    , m_screenCapture(makeScreenCapture()) {}

Platform X11Platform::platform() {
    Platform p;
    p.scheduler = &m_scheduler;
    p.random = &m_random;
    p.settings = &m_settings;
    p.screens = &m_screens;
    p.workspace = m_workspace.get();
    p.idle = m_idle.get();
    p.browserTabs = &m_browserTabs;
    p.pointer = &m_pointer;
    p.screenCapture = m_screenCapture.get();
    return p;
}
