// SPDX-License-Identifier: MIT
#pragma once

#include "platform/scheduler.h"

#include <QElapsedTimer>

#include <map>
#include <memory>

// The production scheduler: QTimer on the main event loop. Frame-rate repeating timers of one
// interval share a single QTimer, so a view's frames and a window's steps wake the process
// once per frame, not once each. Timers of less than a second (a dance's next step, a bounce's
// return, a clip's next frame) share one more: while the display-rate frames run, they go off
// at the first frame due, so an animation wakes the process once per frame however many of
// them it starts; otherwise that timer wakes for the earliest.
class TimerScheduler : public Scheduler {
public:
    TimerScheduler();
    ~TimerScheduler() override;

    double now() const override;
    QDateTime wallTime() const override;
    Timer after(double seconds, std::function<void()> action) override;
    Timer every(double seconds, std::function<void()> action, double tolerance = 0) override;
    void afterGuarded(const QObject* guard, double seconds, std::function<void()> action) override;

    struct Spent;
    struct Ticker;
    struct ShortTimers;

private:
    bool shortTimer(double seconds) const;

    QElapsedTimer m_clock;
    std::shared_ptr<Spent> m_spent;
    std::shared_ptr<ShortTimers> m_short;
    std::map<int, std::shared_ptr<Ticker>> m_tickers;
};
