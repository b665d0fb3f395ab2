// SPDX-License-Identifier: MIT
#pragma once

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
};
