// SPDX-License-Identifier: MIT
#pragma once

#include "characters/codexpetpackage.h"

#include <QString>

// Where a character's images come from: a folder with one PNG per pose (built-in and user
// characters) or a pet package whose sheet is cut into clips.
struct CharacterSource {
    enum class Kind { legacy, codex };

    static CharacterSource legacy(const QString& folder) { return {Kind::legacy, folder, {}}; }
    static CharacterSource codex(const CodexPetPackage& package) {
        return {Kind::codex, {}, package};
    }

    Kind kind = Kind::legacy;
    QString folder;          // legacy only
    CodexPetPackage package; // codex only

    friend bool operator==(const CharacterSource&, const CharacterSource&) = default;
};
