// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>

// Whether the desktop's screensaver or lock screen is showing, as its session-bus service
// says (the freedesktop name that KDE, Xfce and most lockers own, then GNOME's). False when
// no such service answers within a second.
namespace ScreenSaverState {
QCoro::Task<bool> active();
} // namespace ScreenSaverState
