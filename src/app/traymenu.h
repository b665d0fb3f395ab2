// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <functional>

class QMenu;

// The tray icon's menu. It is filled afresh every time it opens, so its titles and check
// marks always show the current state.
class TrayMenu {
public:
    struct State {
        bool perceptionEnabled = false; // "Open Nibbet…" is checked while Remember my day runs
        bool perceptionPaused = false;  // a pause is already under way
        bool petHidden = false;         // "Show Quib" is offered only while the pet is hidden
        bool launchAtLogin = false;
        bool clickThrough = false; // the pet lets clicks pass to what lies beneath
        QString backendStatus;     // the backend's state in words, at the top; empty: none
    };

    struct Actions {
        std::function<void()> openNibbet;
        std::function<void()> sayHi;
        std::function<void()> pausePerception; // for an hour
        std::function<void()> turnOffPerception;
        std::function<void()> toggleHidden;
        std::function<void()> toggleLaunchAtLogin;
        std::function<void()> toggleClickThrough;
        std::function<void()> openSettings;
        std::function<void()> setUpBackend; // the status line's action
        std::function<void()> about;
        std::function<void()> checkForUpdates;
        std::function<void()> reset;
        std::function<void()> quit;
    };

    // Appends the items to `menu`, which may already hold others.
    static void fill(QMenu& menu, const State& state, const Actions& actions);
};
