// SPDX-License-Identifier: MIT
#pragma once

#include "pet/mood.h"

#include <vector>

// One step of a hover dance: at `at` seconds, move `prop` to `target` with a spring of the
// given response and damping, an ease-in-out over `response` seconds (once, or back and forth
// forever for a bob), or at once; or settle every value back to rest.
struct ReactionStep {
    enum class Kind { spring, ease, bob, jump, settle };
    enum class Prop { rot, x, y, scale };
    double at;
    Kind kind;
    Prop prop = Prop::rot;
    double target = 0;
    double response = 0;
    double damping = 0;
};

// The little dance each mood does when the pointer moves onto the pet.
namespace ReactionDances {
const std::vector<ReactionStep>& steps(Mood mood);
}
