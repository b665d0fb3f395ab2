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
class ScreenCapture;

// The services the logic reaches the desktop through. The entry point installs the real
// ones (x11/); tests install fakes (fake/). Process-wide singletons take theirs from here.
struct Platform {
    Scheduler* scheduler = nullptr;
    RandomSource* random = nullptr;
    SettingsStore* settings = nullptr;
    Workspace* workspace = nullptr;
    IdleClock* idle = nullptr;
    Screens* screens = nullptr;
    Pointer* pointer = nullptr;
    BrowserTabs* browserTabs = nullptr; // none: no browser address is ever known
    ScreenCapture* screenCapture = nullptr;

    static const Platform& current();
    static void install(const Platform& platform);
};
