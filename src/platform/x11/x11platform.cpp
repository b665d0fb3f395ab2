// SPDX-License-Identifier: MIT
#include "platform/x11/x11platform.h"

X11Platform::X11Platform()
    : m_x11Workspace(X11Workspace::create())
    , m_x11Idle(X11IdleClock::create())
    , m_browserTabs(
          [this] { return m_x11Workspace ? m_x11Workspace->frontWindow() : std::nullopt; }) {}

Platform X11Platform::platform() {
    Workspace& workspace =
        m_x11Workspace ? static_cast<Workspace&>(*m_x11Workspace) : m_noWorkspace;
    IdleClock& idle = m_x11Idle ? static_cast<IdleClock&>(*m_x11Idle) : m_noIdle;
    return Platform{m_scheduler, m_random,  m_settings, workspace,
                    idle,        m_screens, m_pointer,  m_browserTabs};
}
