// SPDX-License-Identifier: MIT
#pragma once

#include "characters/codexpetpackage.h"
#include "characters/petanimationclip.h"
#include "characters/petanimationstate.h"

#include <QList>
#include <QSize>
#include <QString>

#include <optional>

// Cuts a pet package's sprite sheet (8 columns by 9 rows of 192 x 208 cells, one animation
// state per row, top row first) into clips, cached per package folder and state.
class CodexPetAtlas {
public:
    static constexpr int columns = 8;
    static constexpr int rows = 9;
    static constexpr int cellWidth = 192;
    static constexpr int cellHeight = 208;

    struct RowSpec {
        int row;
        int usedColumns;
        QList<double> durations; // seconds
    };

    // Whether the file is a 1536 x 1872 image. Reads only the file's header, never its
    // pixels: the registry checks every package on every listing.
    static bool isValidSpritesheet(const QString& path);
    // The state's row as a looping clip named "<manifest id>:<state>", or none for a state
    // outside the sheet or a sheet that does not load.
    static std::optional<PetAnimationClip> clip(const CodexPetPackage& package,
                                                const PetAnimationState& state);
    // Forgets every cut clip (the sprite store clears a package character).
    static void clearCache();

private:
    static std::optional<QSize> pixelSize(const QString& path);
    static double ms(int milliseconds) { return milliseconds / 1000.0; }
    static const RowSpec* rowSpec(const PetAnimationState& state);
};
