// SPDX-License-Identifier: MIT
#pragma once

#include "characters/codexpetmanifest.h"

#include <QString>

// An accepted pet package: its folder and its manifest.
struct CodexPetPackage {
    QString root;
    CodexPetManifest manifest;

    // The sprite-sheet file inside the package folder.
    QString spritesheetFile() const;

    friend bool operator==(const CodexPetPackage&, const CodexPetPackage&) = default;
};
