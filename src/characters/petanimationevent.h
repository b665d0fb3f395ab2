// SPDX-License-Identifier: MIT
#pragma once

#include "characters/peteventkind.h"

#include <QDateTime>
#include <QJsonObject>

// Something that happened to the pet; the resolver turns it into animation states to try.
struct PetAnimationEvent {
    PetEventKind kind;
    QJsonObject payload;
    QDateTime createdAt;
};
