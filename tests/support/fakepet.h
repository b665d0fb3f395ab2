// SPDX-License-Identifier: MIT
#pragma once

#include "characters/characters.h"
#include "pet/moodsampler.h"
#include "pet/petstate.h"
#include "pet/sprites.h"
#include "platform/fake/fakeplatform.h"

// A pet state and its mood sampler over fakes, with a character registry on the fake settings
// and its sprites.
struct FakePet {
    explicit FakePet(const QString& character = QStringLiteral("cat"), bool selfDriven = true,
                     double idleThreshold = MoodSampler::napAfter)
        : state(character, selfDriven, fake.scheduler, fake.random, characters, sprites)
        , sampler(state, fake.scheduler, fake.workspace, fake.idle, fake.browserTabs,
                  idleThreshold) {}

    FakePlatform fake;
    Characters characters{fake.settings};
    Sprites sprites{characters, fake.scheduler};
    PetState state;
    MoodSampler sampler;
};
