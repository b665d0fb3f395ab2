// SPDX-License-Identifier: MIT
#include "pet/easing.h"

#include <algorithm>

namespace {
constexpr int bisections = 40;
}

Easing::Easing(double x1, double y1, double x2, double y2)
    : m_x1(x1)
    , m_y1(y1)
    , m_x2(x2)
    , m_y2(y2) {}

double Easing::bezier(double a, double b, double u) {
    const double v = 1 - u;
    return 3 * v * v * u * a + 3 * v * u * u * b + u * u * u;
}

double Easing::parameterFor(double a, double b, double value) {
    // Both coordinates of these curves rise with the parameter, so bisection finds it.
    double lo = 0, hi = 1;
    for (int i = 0; i < bisections; ++i) {
        const double mid = (lo + hi) / 2;
        (bezier(a, b, mid) < value ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

double Easing::at(double progress) const {
    if (progress <= 0)
        return 0;
    if (progress >= 1)
        return 1;
    return bezier(m_y1, m_y2, parameterFor(m_x1, m_x2, progress));
}

double Easing::progressFor(double fraction) const {
    if (fraction <= 0)
        return 0;
    if (fraction >= 1)
        return 1;
    return bezier(m_x1, m_x2, parameterFor(m_y1, m_y2, fraction));
}
