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
    : m_x11Workspace(X11Workspace::create())
    , m_x11Idle(X11IdleClock::create())
    , m_browserTabs(
          [this] { return m_x11Workspace ? m_x11Workspace->frontWindow() : std::nullopt; })
    , m_screenCapture(makeScreenCapture()) {}

Platform X11Platform::platform() {
    Workspace& workspace =
        m_x11Workspace ? static_cast<Workspace&>(*m_x11Workspace) : m_noWorkspace;
    IdleClock& idle = m_x11Idle ? static_cast<IdleClock&>(*m_x11Idle) : m_noIdle;
    ScreenCapture& capture =
        m_screenCapture ? *m_screenCapture : static_cast<ScreenCapture&>(m_noScreenCapture);
    return Platform{m_scheduler, m_random,  m_settings,    workspace, idle,
                    m_screens,   m_pointer, m_browserTabs, capture};
}
