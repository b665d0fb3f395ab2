// SPDX-License-Identifier: MIT
#pragma once

#include "platform/idleclock.h"

#include <optional>

class Scheduler;

// Idle time from a desktop that only says "idle for `threshold` seconds now" and "back
// again" (a Wayland idle notification, a GNOME idle watch). Shorter pauses read as 0 s;
// from the idle notice on, the time counts up from the last input it implies.
class ThresholdIdleClock : public IdleClock {
public:
    ThresholdIdleClock(Scheduler& scheduler, double threshold);

    double threshold() const { return m_threshold; }
    // The user has not touched anything for `threshold` seconds.
    void idled();
    // The user is back.
    void resumed();
    // A measured idle time, e.g. read once at start.
    void observe(double idleSeconds);

    double secondsSinceLastInput() override;

private:
    Scheduler& m_scheduler;
    double m_threshold;
    std::optional<double> m_lastInput; // monotonic time; none while the user is active
};
