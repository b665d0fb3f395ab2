// SPDX-License-Identifier: MIT
#include "platform/x11/x11platform.h"

X11Platform::X11Platform() = default;

Platform X11Platform::platform() {
    Platform p;
    p.scheduler = &m_scheduler;
    p.random = &m_random;
    p.settings = &m_settings;
    p.screens = &m_screens;
    return p;
}
