// SPDX-License-Identifier: MIT
#include "characters/codexpetpackage.h"

QString CodexPetPackage::spritesheetFile() const {
    // Joined as text: an absolute sheet path must not replace the package folder.
    return root + QLatin1Char('/') +
           manifest.safeRelativeSpritesheetPath().value_or(manifest.spritesheetPath);
}
