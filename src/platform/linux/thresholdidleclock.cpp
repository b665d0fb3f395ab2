// SPDX-License-Identifier: MIT
#include "platform/linux/thresholdidleclock.h"

#include "platform/scheduler.h"

#include <algorithm>

ThresholdIdleClock::ThresholdIdleClock(Scheduler& scheduler, double threshold)
    : m_scheduler(scheduler)
    , m_threshold(threshold) {}

void ThresholdIdleClock::idled() {
    // A repeated notice keeps the earlier, truer start.
    if (!m_lastInput)
        m_lastInput = m_scheduler.now() - m_threshold;
}

void ThresholdIdleClock::resumed() {
    m_lastInput.reset();
}

void ThresholdIdleClock::observe(double idleSeconds) {
    if (idleSeconds >= m_threshold)
        m_lastInput = m_scheduler.now() - idleSeconds;
    else
        m_lastInput.reset();
}

double ThresholdIdleClock::secondsSinceLastInput() {
    return m_lastInput ? std::max(0.0, m_scheduler.now() - *m_lastInput) : 0.0;
}
