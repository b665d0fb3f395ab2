// SPDX-License-Identifier: MIT
#include "movement/screengeometry.h"

bool ScreenGeometry::pointInRect(QPointF point, const QRectF& rect) {
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top() &&
           point.y() < rect.bottom();
}

bool ScreenGeometry::mouseInRect(QPointF point, const QRectF& rect) {
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() > rect.top() &&
           point.y() <= rect.bottom();
}

std::optional<ScreenInfo> ScreenGeometry::screenOf(const QRectF& frame, const Screens& screens) {
    std::optional<ScreenInfo> best;
    double bestArea = 0;
    for (const ScreenInfo& screen : screens.screens()) {
        const QRectF overlap = frame.intersected(screen.geometry);
        const double area = overlap.width() * overlap.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best;
}

bool ScreenGeometry::centerOnScreen(const QRectF& frame, const Screens& screens) {
    const QPointF centre = frame.center();
    for (const ScreenInfo& screen : screens.screens())
        if (pointInRect(centre, screen.availableGeometry))
            return true;
    return false;
}
