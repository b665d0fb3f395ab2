// SPDX-License-Identifier: MIT
#pragma once

#include "characters/characters.h"
#include "pet/petstate.h"
#include "pet/sprites.h"
#include "platform/fake/fakeplatform.h"

// A pet state over fakes, with a character registry on the fake settings and its sprites.
struct FakePet {
    explicit FakePet(const QString& character = QStringLiteral("cat"), bool selfDriven = true,
                     double idleThreshold = PetState::napAfter)
        : state(character, selfDriven, fake.scheduler, fake.random, fake.workspace, fake.idle,
                fake.browserTabs, characters, sprites, idleThreshold) {}

    FakePlatform fake;
    Characters characters{fake.settings};
    Sprites sprites{characters, fake.scheduler};
    PetState state;
};
