// SPDX-License-Identifier: MIT
#pragma once

#include "platform/linux/thresholdidleclock.h"

#include <QDBusConnection>
#include <QObject>

#include <QCoroTask>

#include <memory>
#include <optional>

class Scheduler;

// Idle time from GNOME's compositor (org.gnome.Mutter.IdleMonitor, on Wayland and X11):
// one GetIdletime at start, then an idle watch and, while the user is away, a one-shot
// "user active" watch. Nothing runs while the user works or while they stay away.
class GnomeIdleClock : public QObject, public IdleClock {
    Q_OBJECT
public:
    // None when the monitor is not on the bus.
    static std::unique_ptr<GnomeIdleClock> create(QDBusConnection bus, Scheduler& scheduler,
                                                  double threshold);
    GnomeIdleClock(QDBusConnection bus, Scheduler& scheduler, double threshold);

    double secondsSinceLastInput() override;

private Q_SLOTS:
    void watchFired(uint id);

private:
    QCoro::Task<> start();
    QCoro::Task<> watchForReturn();

    QDBusConnection m_bus;
    ThresholdIdleClock m_clock;
    std::optional<uint> m_idleWatch;
    std::optional<uint> m_activeWatch;
    bool m_watchingReturn = false;
};
