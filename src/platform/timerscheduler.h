// SPDX-License-Identifier: MIT
#pragma once

#include "platform/scheduler.h"

#include <QElapsedTimer>

#include <memory>

// The production scheduler: QTimer on the main event loop.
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

private:
    QElapsedTimer m_clock;
    std::shared_ptr<Spent> m_spent;
};
