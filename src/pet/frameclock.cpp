// SPDX-License-Identifier: MIT
#include "pet/frameclock.h"

FrameClock::FrameClock(Scheduler& scheduler, std::function<bool()> onFrame, double rate)
    : m_scheduler(scheduler)
    , m_onFrame(std::move(onFrame))
    , m_interval(1.0 / rate) {}

void FrameClock::start() {
    if (!m_timer)
        m_timer = m_scheduler.every(m_interval, [this] { tick(); });
}

void FrameClock::tick() {
    if (!m_onFrame())
        stop();
}
