// SPDX-License-Identifier: MIT
#include "pet/animatedvalue.h"

#include <algorithm>
#include <cmath>

AnimatedValue::AnimatedValue(double value, double epsilon)
    : m_from(value)
    , m_target(value)
    , m_epsilon(epsilon) {}

double AnimatedValue::easeProgress(double now) const {
    const double p = (now - m_start) / m_duration;
    if (!m_repeat)
        return std::clamp(p, 0.0, 1.0);
    const double cycle = std::fmod(std::max(p, 0.0), 2.0);
    return cycle <= 1 ? cycle : 2 - cycle;
}

double AnimatedValue::value(double now) const {
    switch (m_mode) {
    case Mode::still:
        return m_target;
    case Mode::spring:
        if (now >= m_settleAt)
            return m_target;
        return m_target + m_spring.displacement(m_x0, m_v0, std::max(0.0, now - m_start));
    case Mode::ease:
        return m_from + (m_target - m_from) * m_easing.at(easeProgress(now));
    }
    return m_target;
}

bool AnimatedValue::isMoving(double now) const {
    switch (m_mode) {
    case Mode::still:
        return false;
    case Mode::spring:
        return now < m_settleAt;
    case Mode::ease:
        return m_repeat || now < m_start + m_duration;
    }
    return false;
}

double AnimatedValue::velocity(double now) const {
    if (!isMoving(now))
        return 0;
    if (m_mode == Mode::spring)
        return m_spring.velocity(m_x0, m_v0, std::max(0.0, now - m_start));
    constexpr double h = 1e-4;
    return (value(now + h) - value(now - h)) / (2 * h);
}

void AnimatedValue::set(double value) {
    m_mode = Mode::still;
    m_from = value;
    m_target = value;
}

void AnimatedValue::springTo(double target, const Spring& spring, double now) {
    const double current = value(now);
    const double v = velocity(now);
    m_mode = Mode::spring;
    m_spring = spring;
    m_start = now;
    m_from = current;
    m_target = target;
    m_x0 = current - target;
    m_v0 = v;
    m_settleAt = now + spring.settleTime(m_x0, m_v0, m_epsilon);
}

void AnimatedValue::easeTo(double target, double duration, const Easing& easing, double now,
                           bool repeatReverse) {
    m_from = value(now);
    m_target = target;
    if (duration <= 0) {
        set(target);
        return;
    }
    m_mode = Mode::ease;
    m_easing = easing;
    m_start = now;
    m_duration = duration;
    m_repeat = repeatReverse;
}

std::optional<double> AnimatedValue::nextTimeAt(double level, double after) const {
    if (m_mode != Mode::ease || m_from == m_target)
        return std::nullopt;
    const double fraction = (level - m_from) / (m_target - m_from);
    if (fraction <= 0 || fraction >= 1)
        return std::nullopt;
    const double p = m_easing.progressFor(fraction);
    if (!m_repeat) {
        const double t = m_start + p * m_duration;
        return t > after ? std::optional(t) : std::nullopt;
    }
    // Even half-cycles run forward, odd ones back.
    const double first = std::floor((after - m_start) / m_duration);
    for (double k = std::max(first, 0.0); k < first + 3; ++k) {
        const bool forward = std::fmod(k, 2.0) == 0;
        const double t = m_start + (k + (forward ? p : 1 - p)) * m_duration;
        if (t > after)
            return t;
    }
    return std::nullopt;
}
