// SPDX-License-Identifier: MIT
#include "pet/spring.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// A spring that has not settled after this long is snapped to its target.
constexpr double longestMotion = 10.0;
constexpr double searchStep = 1.0 / 240.0;
} // namespace

Spring::Spring(double response, double dampingFraction)
    : m_response(std::max(response, 1e-3))
    , m_damping(std::max(dampingFraction, 0.0))
    , m_omega(2 * std::numbers::pi / m_response) {}

double Spring::displacement(double x0, double v0, double t) const {
    const double w = m_omega;
    const double z = m_damping;
    if (z < 1) {
        const double wd = w * std::sqrt(1 - z * z);
        return std::exp(-z * w * t) *
               (x0 * std::cos(wd * t) + (v0 + z * w * x0) / wd * std::sin(wd * t));
    }
    if (z == 1)
        return std::exp(-w * t) * (x0 + (v0 + w * x0) * t);
    const double s = std::sqrt(z * z - 1);
    const double r1 = -w * (z - s);
    const double r2 = -w * (z + s);
    const double c2 = (v0 - r1 * x0) / (r2 - r1);
    const double c1 = x0 - c2;
    return c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t);
}

double Spring::velocity(double x0, double v0, double t) const {
    const double w = m_omega;
    const double z = m_damping;
    if (z < 1) {
        const double wd = w * std::sqrt(1 - z * z);
        const double b = (v0 + z * w * x0) / wd;
        const double e = std::exp(-z * w * t);
        const double c = std::cos(wd * t);
        const double s = std::sin(wd * t);
        return e * (-z * w * (x0 * c + b * s) + (-x0 * wd * s + b * wd * c));
    }
    if (z == 1) {
        const double b = v0 + w * x0;
        return std::exp(-w * t) * (b - w * (x0 + b * t));
    }
    const double s = std::sqrt(z * z - 1);
    const double r1 = -w * (z - s);
    const double r2 = -w * (z + s);
    const double c2 = (v0 - r1 * x0) / (r2 - r1);
    const double c1 = x0 - c2;
    return c1 * r1 * std::exp(r1 * t) + c2 * r2 * std::exp(r2 * t);
}

double Spring::envelope(double x0, double v0, double t) const {
    const double w = m_omega;
    const double z = m_damping;
    if (z < 1) {
        const double wd = w * std::sqrt(1 - z * z);
        const double b = (v0 + z * w * x0) / wd;
        return std::exp(-z * w * t) * std::hypot(x0, b);
    }
    if (z == 1)
        return std::exp(-w * t) * (std::abs(x0) + std::abs(v0 + w * x0) * t);
    const double s = std::sqrt(z * z - 1);
    const double r1 = -w * (z - s);
    const double r2 = -w * (z + s);
    const double c2 = (v0 - r1 * x0) / (r2 - r1);
    const double c1 = x0 - c2;
    return std::abs(c1) * std::exp(r1 * t) + std::abs(c2) * std::exp(r2 * t);
}

double Spring::settleTime(double x0, double v0, double epsilon) const {
    // The envelope only falls once the critically damped hump is past, so walk forward.
    for (double t = 0; t < longestMotion; t += searchStep) {
        if (envelope(x0, v0, t) <= epsilon)
            return t;
    }
    return longestMotion;
}
