// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

class Alerts;
class LaunchAtLogin;
class Lifecycle;
class UpdateChecker;

// What the controller's menus and commands reach beyond the pet: launch at login, alerts,
// the update check, ending or restarting the run, and whether the desktop has a tray.
struct ShellServices {
    LaunchAtLogin& launchAtLogin;
    Alerts& alerts;
    UpdateChecker& updater;
    Lifecycle& lifecycle;
    // Whether the desktop has a tray to show the tray icon in.
    std::function<bool()> trayAvailable;
};
