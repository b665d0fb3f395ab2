// SPDX-License-Identifier: MIT
#pragma once

#include <QPointF>
#include <QString>

// The stored form of a point, "{x, y}", which round-trips exactly.
namespace PointString {
QString fromPoint(QPointF point);
// Lenient like the reader it mirrors: what does not parse reads as 0.
QPointF toPoint(const QString& text);
} // namespace PointString
