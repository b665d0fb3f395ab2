// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Where Tamsel keeps things, after the XDG base directories.
class StandardFolders {
public:
    // $XDG_DATA_HOME/Tamsel (~/.local/share/Tamsel): memory.jsonl, Characters/<id>.
    static QString appDataDir();
    // $XDG_CONFIG_HOME/Tamsel (~/.config/Tamsel): Tamsel.conf, backend.conf.
    static QString configDir();
    // The resources folder with the built-in characters: $TAMSEL_RESOURCES when set, else
    // <prefix>/share/tamsel beside the executable, else the build tree, else the install prefix.
    static QString resourcesDir();
    static QString homeDir();
    // $CODEX_HOME as set, empty when it is not.
    static QString codexHome();
};
