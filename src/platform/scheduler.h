// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>

// A pending delay or repeating timer. Destroying the handle cancels it, so an object that
// owns its handles can never be called back after it is gone.
class TimerHandle {
public:
    virtual ~TimerHandle() = default;
};
using Timer = std::unique_ptr<TimerHandle>;

// Every timer, delay and clock reading goes through here, so tests can step time.
class Scheduler {
public:
    virtual ~Scheduler() = default;

    // Monotonic seconds from an arbitrary start.
    virtual double now() const = 0;
    virtual QDateTime wallTime() const = 0;

    // One-shot action after `seconds`, cancelled when the handle dies.
    [[nodiscard]] virtual Timer after(double seconds, std::function<void()> action) = 0;
    // Repeating action every `seconds`; `tolerance` lets the system coalesce wake-ups.
    [[nodiscard]] virtual Timer every(double seconds, std::function<void()> action,
                                      double tolerance = 0) = 0;
    // Fire-and-forget delay that does nothing once `guard` is destroyed.
    virtual void afterGuarded(const QObject* guard, double seconds,
                              std::function<void()> action) = 0;
};
