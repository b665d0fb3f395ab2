// SPDX-License-Identifier: MIT
#include "platform/x11/x11platform.h"

X11Platform::X11Platform()
    : m_workspace(X11Workspace::create())
    , m_idle(X11IdleClock::create())
    , m_browserTabs([this] { return m_workspace ? m_workspace->frontWindow() : std::nullopt; }) {}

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
    p.fullscreen = &m_fullscreen;
    return p;
}
