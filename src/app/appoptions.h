// SPDX-License-Identifier: MIT
#pragma once

class QProcessEnvironment;

// The switches for trying the pet out, read once at start from the environment: set, even
// empty, turns one on.
struct AppOptions {
    // QUIB_INSTANCE unset: one copy per user.
    bool singleInstance = true;
    // QUIB_FAST: a roaming trip every few seconds.
    bool fastRoaming = false;
    // QUIB_NAP_FAST: naps after seven idle seconds.
    bool fastNap = false;
    // QUIB_ADDCHAR: the add-character window opens a second after launch.
    bool addCharacterAtLaunch = false;

    static AppOptions fromEnvironment(const QProcessEnvironment& environment);
};
