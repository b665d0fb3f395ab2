// SPDX-License-Identifier: MIT
#pragma once

// A damped spring (unit mass) described the way designers tune it: `response` is the period
// of the undamped oscillation in seconds, `dampingFraction` is 1 for no overshoot and less
// for a bouncier motion.
class Spring {
public:
    Spring(double response, double dampingFraction);

    double response() const { return m_response; }
    double dampingFraction() const { return m_damping; }

    // Offset from the target `t` seconds after leaving offset x0 with velocity v0.
    double displacement(double x0, double v0, double t) const;
    double velocity(double x0, double v0, double t) const;
    // First time after which the offset stays within `epsilon` of the target.
    double settleTime(double x0, double v0, double epsilon) const;

private:
    // An upper bound of |displacement| at time t.
    double envelope(double x0, double v0, double t) const;

    double m_response;
    double m_damping;
    double m_omega;
};
