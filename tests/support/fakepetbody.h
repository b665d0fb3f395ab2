// SPDX-License-Identifier: MIT
#pragma once

#include "pet/petbody.h"

#include <algorithm>

// The pet as its movers see it, without sprites or a character: keeps the gaze (clamped, as
// the pet does), counts the settles and tells when the cursor mode changes.
struct FakePetBody : PetBody {
    bool isHidden() const override { return hidden; }
    void setHidden(bool on) { hidden = on; }
    CursorMode cursorMode() const override { return mode; }
    void setCursorMode(CursorMode to) {
        if (to == mode)
            return;
        mode = to;
        Q_EMIT cursorModeChanged();
    }
    double gazeLean() const override { return lean; }
    void setGaze(double x) override { lean = std::clamp(x, -1.0, 1.0); }
    void settle() override { ++settles; }

    bool hidden = false;
    CursorMode mode = CursorMode::neutral;
    double lean = 0;
    int settles = 0;
};
