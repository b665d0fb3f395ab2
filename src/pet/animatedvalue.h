// SPDX-License-Identifier: MIT
#pragma once

#include "pet/easing.h"
#include "pet/spring.h"

#include <optional>

// One number of the view that moves over time: held still, carried by a spring that keeps
// its velocity when retargeted, or eased over a duration (optionally back and forth forever).
// Time is passed in, so the value is a pure function of the clock.
class AnimatedValue {
public:
    // `epsilon` is the distance from the target that no longer shows on screen.
    AnimatedValue(double value, double epsilon);

    double value(double now) const;
    double target() const { return m_target; }
    bool isMoving(double now) const;

    void set(double value);
    void springTo(double target, const Spring& spring, double now);
    void easeTo(double target, double duration, const Easing& easing, double now,
                bool repeatReverse = false);

    // While easing: the first time after `after` at which the value crosses `level`.
    std::optional<double> nextTimeAt(double level, double after) const;

private:
    enum class Mode { still, spring, ease };

    double velocity(double now) const;
    // Progress through the ease at `now`, already folded for back-and-forth.
    double easeProgress(double now) const;

    Mode m_mode = Mode::still;
    double m_from;
    double m_target;
    double m_epsilon;
    double m_start = 0;
    Spring m_spring{1, 1};
    double m_x0 = 0;
    double m_v0 = 0;
    double m_settleAt = 0;
    Easing m_easing = Easing::easeInOut();
    double m_duration = 0;
    bool m_repeat = false;
};
