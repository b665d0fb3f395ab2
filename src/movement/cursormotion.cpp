// SPDX-License-Identifier: MIT
#include "movement/cursormotion.h"

#include <algorithm>
#include <cmath>

namespace {

// Raised to at least lo, then lowered to at most hi: hi wins when the range is inverted.
double clampLowFirst(double v, double lo, double hi) {
    return std::min(std::max(v, lo), hi);
}

QPointF clampOrigin(QPointF o, QSizeF size, const QRectF& bounds) {
    return {clampLowFirst(o.x(), bounds.left(), bounds.right() - size.width()),
            clampLowFirst(o.y(), bounds.top(), bounds.bottom() - size.height())};
}

// The distance along the slid axis that keeps the pet at bubble distance. When the allowed
// range leaves the pet farther than the bubble on the clamped axis (it peeks over an edge
// with the pointer on a neighbouring screen) there is no such point; the pet then stays
// level with the pointer, which keeps the target finite and inside the range.
double slide(double bubble, double offset) {
    return std::sqrt(std::max(0.0, bubble * bubble - offset * offset));
}

QPointF pushCentre(QPointF cursor, QPointF a, QSizeF size, const QRectF& bounds,
                   const CursorMotion::Config& cfg) {
    const double e = bounds.left() + size.width() / 2;
    const double f = bounds.right() - size.width() / 2;
    const double g = bounds.top() + size.height() / 2;
    const double h = bounds.bottom() - size.height() / 2;
    const QPointF u = cursor + cfg.pushBubble * a;
    if (u.x() < e || u.x() > f) {
        const double x = clampLowFirst(u.x(), e, f);
        const double s = slide(cfg.pushBubble, x - cursor.x());
        const bool up = std::abs(a.y()) > 0.05 ? a.y() > 0 : h - cursor.y() >= cursor.y() - g;
        return {x, clampLowFirst(cursor.y() + (up ? s : -s), g, h)};
    }
    if (u.y() < g || u.y() > h) {
        const double y = clampLowFirst(u.y(), g, h);
        const double s = slide(cfg.pushBubble, y - cursor.y());
        const bool right = std::abs(a.x()) > 0.05 ? a.x() > 0 : f - cursor.x() >= cursor.x() - e;
        return {clampLowFirst(cursor.x() + (right ? s : -s), e, f), y};
    }
    return u;
}

} // namespace

std::optional<QPointF> CursorMotion::target(CursorMode mode, QPointF petOrigin, QSizeF size,
                                            QPointF cursor, const QRectF& bounds,
                                            const Config& cfg) {
    const QPointF half(size.width() / 2, size.height() / 2);
    const QPointF c = petOrigin + half;
    const QPointF a = cursor - c;
    const double r = std::hypot(a.x(), a.y());
    if (mode == CursorMode::neutral || r <= 0.0001)
        return std::nullopt;
    switch (mode) {
    case CursorMode::neutral:
        return std::nullopt;
    case CursorMode::attract:
        if (r <= cfg.attractGap || r > cfg.radius)
            return std::nullopt;
        return clampOrigin(cursor - a / r * cfg.attractGap - half, size, bounds);
    case CursorMode::chipkoo:
        return clampOrigin(cursor - a / r * cfg.chipkooGap - half, size, bounds);
    case CursorMode::push:
        if (r >= cfg.pushBubble)
            return std::nullopt;
        return pushCentre(cursor, -a / r, size, bounds, cfg) - half;
    }
    return std::nullopt;
}
