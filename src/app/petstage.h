// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

class CursorReactor;
class PetPlacement;
class PetWindow;
class Roamer;

// The pet on the screen: its window and what moves it. The composition root makes them when
// the controller starts, once the run is sure to go on; they outlive the controller.
struct PetStage {
    PetWindow& panel;
    Roamer& roamer;
    CursorReactor& reactor;
    PetPlacement& placement;
    // Calls its argument once the pet's first frame is on the screen; none: the window shows
    // nothing of its own, and what waits for that frame goes on at once.
    std::function<void(std::function<void()>)> whenFirstFrameShown = {};
};
