// SPDX-License-Identifier: MIT
#pragma once

#include "platform/scheduler.h"

#include <functional>

// Display-rate ticks that run only while something moves: start() when a motion begins;
// each tick calls `onFrame`, whose answer says whether anything is still moving. The first
// tick that answers false stops the clock, so a still pet costs no wake-ups.
class FrameClock {
public:
    FrameClock(Scheduler& scheduler, std::function<bool()> onFrame, double rate = 60);

    void start();
    void stop() { m_timer.reset(); }
    bool isRunning() const { return m_timer != nullptr; }

private:
    void tick();

    Scheduler& m_scheduler;
    std::function<bool()> m_onFrame;
    double m_interval;
    Timer m_timer;
};
