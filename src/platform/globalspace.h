// SPDX-License-Identifier: MIT
#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>

// The one place where Qt's y-down desktop coordinates meet the model's y-up global space
// (origin at the bottom-left of the primary screen). `primaryBottom` is the primary
// screen's bottom edge in Qt coordinates (its top plus its height).
namespace GlobalSpace {
QRectF rectFromQt(const QRectF& qtRect, double primaryBottom);
QRectF rectToQt(const QRectF& upRect, double primaryBottom);
QPointF pointFromQt(QPointF qtPoint, double primaryBottom);
QPointF pointToQt(QPointF upPoint, double primaryBottom);
} // namespace GlobalSpace
