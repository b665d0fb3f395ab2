// SPDX-License-Identifier: MIT
#pragma once

#include "platform/screens.h"

#include <QPointF>
#include <QRectF>

#include <optional>

// Where a window or a point sits among the screens, in the y-up global space. A QRectF's
// left/top are its minimum x/y here, right/bottom its maximum.
namespace ScreenGeometry {
// Minimum edges inside, maximum edges outside.
bool pointInRect(QPointF point, const QRectF& rect);
// The pointer's test: y is the top of the pointer's pixel, so the top edge counts as inside
// and the bottom edge as outside.
bool mouseInRect(QPointF point, const QRectF& rect);
// The screen showing most of `frame`; none when the frame touches no screen.
std::optional<ScreenInfo> screenOf(const QRectF& frame, const Screens& screens);
// Whether the frame's centre lies inside some screen's available area.
bool centerOnScreen(const QRectF& frame, const Screens& screens);
} // namespace ScreenGeometry
