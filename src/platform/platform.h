// SPDX-License-Identifier: MIT
#pragma once

class Scheduler;
class RandomSource;
class SettingsStore;
class Workspace;
class IdleClock;
class Screens;
class Pointer;
class BrowserTabs;
class FullscreenWatch;
class ScreenCapture;
class WindowStack;

// The desktop services together, as the entry point fills them with the real ones (x11/) and
// tests with fakes (fake/). Only the controller that builds the pet takes the whole bundle;
// every other object takes the services it uses.
struct Platform {
    Scheduler& scheduler;
    RandomSource& random;
    SettingsStore& settings;
    Workspace& workspace;
    IdleClock& idle;
    Screens& screens;
    Pointer& pointer;
    BrowserTabs& browserTabs;
    FullscreenWatch& fullscreen;
    ScreenCapture& screenCapture;
    WindowStack& windowStack;
};
