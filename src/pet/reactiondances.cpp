// SPDX-License-Identifier: MIT
#include "pet/reactiondances.h"

namespace {

using K = ReactionStep::Kind;
using P = ReactionStep::Prop;
using S = ReactionStep;

// Two quick hops.
const std::vector<ReactionStep> coding = {
    S{0, K::spring, P::y, -6, 0.13, 0.5}, S{0.15, K::spring, P::y, 0, 0.13, 0.5},
    S{0.3, K::spring, P::y, -6, 0.13, 0.5}, S{0.5, K::settle}};
// A slow sway, then a lift.
const std::vector<ReactionStep> thinking = {
    S{0, K::spring, P::rot, -11, 0.5, 0.7}, S{0.42, K::spring, P::rot, 11, 0.5, 0.7},
    S{0.9, K::spring, P::rot, 0, 0.25, 0.4}, S{0.9, K::spring, P::y, -9, 0.25, 0.4},
    S{1.1, K::settle}};
// A polite double nod.
const std::vector<ReactionStep> meeting = {
    S{0, K::spring, P::y, -4, 0.18, 0.5}, S{0.2, K::spring, P::y, 0, 0.18, 0.6},
    S{0.4, K::spring, P::y, -4, 0.18, 0.5}, S{0.62, K::settle}};
// A wiggle.
const std::vector<ReactionStep> communicating = {
    S{0, K::spring, P::x, -5, 0.1, 0.5}, S{0.1, K::spring, P::x, 5, 0.1, 0.5},
    S{0.2, K::spring, P::x, -4, 0.1, 0.5}, S{0.3, K::spring, P::x, 4, 0.1, 0.5},
    S{0.42, K::settle}};
// A look to either side.
const std::vector<ReactionStep> browsing = {S{0, K::spring, P::rot, -7, 0.5, 0.7},
                                            S{0.5, K::spring, P::rot, 7, 0.5, 0.7},
                                            S{1.05, K::settle}};
// One full turn, then back to upright at once.
const std::vector<ReactionStep> creating = {S{0, K::ease, P::rot, 360, 0.6},
                                            S{0.62, K::jump, P::rot, 0}};
// Bobs until the pointer leaves.
const std::vector<ReactionStep> vibing = {S{0, K::bob, P::y, -6, 0.34}};
// A sleepy stretch.
const std::vector<ReactionStep> idle = {
    S{0, K::spring, P::scale, 1.06, 0.7, 0.85}, S{0.18, K::spring, P::rot, -3, 0.5, 0.7},
    S{0.6, K::spring, P::rot, 0, 0.5, 0.7}, S{0.72, K::spring, P::scale, 1, 0.7, 0.85}};
// A hop with a tilt.
const std::vector<ReactionStep> neutral = {
    S{0, K::spring, P::y, -10, 0.22, 0.45}, S{0, K::spring, P::rot, 8, 0.22, 0.45},
    S{0.16, K::spring, P::rot, -7, 0.22, 0.45}, S{0.38, K::settle}};

} // namespace

const std::vector<ReactionStep>& ReactionDances::steps(Mood mood) {
    switch (mood) {
    case Mood::coding:
        return coding;
    case Mood::thinking:
        return thinking;
    case Mood::meeting:
        return meeting;
    case Mood::communicating:
        return communicating;
    case Mood::browsing:
        return browsing;
    case Mood::creating:
        return creating;
    case Mood::vibing:
        return vibing;
    case Mood::idle:
        return idle;
    case Mood::neutral:
        return neutral;
    }
    return neutral;
}
