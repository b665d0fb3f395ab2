// SPDX-License-Identifier: MIT
#pragma once

#include "pet/cursormode.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

// The motions of the cursor modes: where each mode pulls the pet for a pointer position.
namespace CursorMotion {

// The fixed tuning of the reactions, in logical pixels and seconds.
struct Config {
    double radius = 200;      // attract: the pointer is noticed up to here from the centre
    double attractGap = 55;   // attract: stop this far short, and no reaction closer
    double pushBubble = 120;  // push: flee to this distance when the pointer is closer
    double chipkooGap = 28;   // chipkoo: the centre stays this far short of the pointer
    double stiffness = 9;     // spring gain per second
    double damping = 0.86;    // velocity factor per step
    double maxSpeed = 1400;   // logical pixels per second
    double restEpsilon = 0.5; // distance and per-step velocity counted as rest
};

// The panel origin the pet is pulled toward, or none when the mode leaves it alone.
std::optional<QPointF> target(CursorMode mode, QPointF petOrigin, QSizeF size, QPointF cursor,
                              const QRectF& bounds, const Config& cfg);

} // namespace CursorMotion
