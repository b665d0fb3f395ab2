// SPDX-License-Identifier: MIT
#include "platform/globalspace.h"

QRectF GlobalSpace::rectFromQt(const QRectF& qtRect, double primaryBottom) {
    return {qtRect.x(), primaryBottom - qtRect.y() - qtRect.height(), qtRect.width(),
            qtRect.height()};
}

QRectF GlobalSpace::rectToQt(const QRectF& upRect, double primaryBottom) {
    // The flip is its own inverse.
    return rectFromQt(upRect, primaryBottom);
}

QPointF GlobalSpace::pointFromQt(QPointF qtPoint, double primaryBottom) {
    return {qtPoint.x(), primaryBottom - qtPoint.y()};
}

QPointF GlobalSpace::pointToQt(QPointF upPoint, double primaryBottom) {
    return pointFromQt(upPoint, primaryBottom);
}
