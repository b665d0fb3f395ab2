// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class Alerts;
class LaunchAtLogin;
class Lifecycle;
class MemoryStore;
class UpdateChecker;

// What the controller's menus and commands reach beyond the pet: the diary a reset clears,
// launch at login, alerts, the update check, ending or restarting the run, and the contents
// of the two ordinary windows.
struct ShellServices {
    MemoryStore& memory;
    LaunchAtLogin& launchAtLogin;
    Alerts& alerts;
    UpdateChecker& updater;
    Lifecycle& lifecycle;

    // Nibbet's panel with `prefill` typed in; `close` closes its window.
    std::function<QWidget*(const std::optional<QString>& prefill, std::function<void()> close)>
        nibbetPanel;
    // The add-character view; `done(id)` once a character was made, `close` on cancel.
    std::function<QWidget*(std::function<void(const QString&)> done, std::function<void()> close)>
        addCharacter;
    // The check-in of the hour, now; its message comes back through ritualMessageArrived.
    std::function<void()> fireRitualNow;
    // Whether Remember my day is on.
    std::function<bool()> perceptionEnabled;
    // Whether the desktop has a tray to show the status item in.
    std::function<bool()> trayAvailable;
};
