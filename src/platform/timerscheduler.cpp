// SPDX-License-Identifier: MIT
#include "platform/timerscheduler.h"

#include <QTimer>

#include <cmath>

namespace {

int toMilliseconds(double seconds) {
    return static_cast<int>(std::lround(std::max(0.0, seconds) * 1000.0));
}

class QTimerHandle : public TimerHandle {
public:
    QTimerHandle(double seconds, bool repeating, double tolerance, std::function<void()> action)
        : m_timer(new QTimer) {
        m_timer->setSingleShot(!repeating);
        m_timer->setInterval(toMilliseconds(seconds));
        // Precise timers only where the caller cannot tolerate slack (frame ticks).
        m_timer->setTimerType(tolerance > 0 || seconds >= 1.0 ? Qt::CoarseTimer : Qt::PreciseTimer);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, std::move(action));
        m_timer->start();
    }
    ~QTimerHandle() override {
        // The handle may die inside its own action: the action is freed later, not under it.
        m_timer->stop();
        m_timer->deleteLater();
    }

private:
    QTimer* m_timer;
};

} // namespace

TimerScheduler::TimerScheduler() {
    m_clock.start();
}

double TimerScheduler::now() const {
    return static_cast<double>(m_clock.nsecsElapsed()) / 1e9;
}

QDateTime TimerScheduler::wallTime() const {
    return QDateTime::currentDateTime();
}

Timer TimerScheduler::after(double seconds, std::function<void()> action) {
    return std::make_unique<QTimerHandle>(seconds, false, 0, std::move(action));
}

Timer TimerScheduler::every(double seconds, std::function<void()> action, double tolerance) {
    return std::make_unique<QTimerHandle>(seconds, true, tolerance, std::move(action));
}

void TimerScheduler::afterGuarded(const QObject* guard, double seconds,
                                  std::function<void()> action) {
    QTimer::singleShot(toMilliseconds(seconds), guard, std::move(action));
}
