// SPDX-License-Identifier: MIT
#include "platform/timerscheduler.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <vector>

// Timers whose handles went inside an action. They are freed once no action runs: freeing
// a timer under its own action would free the action, and deleteLater() would cost the
// event loop a wake-up for each of the view's self-timed pictures.
struct TimerScheduler::Spent {
    int running = 0;
    std::vector<QTimer*> timers;

    void freeIfIdle() {
        if (running > 0)
            return;
        for (QTimer* timer : timers)
            delete timer;
        timers.clear();
    }
    ~Spent() {
        running = 0;
        freeIfIdle();
    }
};

// One QTimer for every frame-rate action of one interval; it runs while any is registered.
struct TimerScheduler::Ticker {
    struct Entry {
        std::function<void()> action;
        bool alive = true;
    };

    explicit Ticker(int milliseconds) {
        timer.setInterval(milliseconds);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &timer, [this] { tick(); });
    }
    void add(const std::shared_ptr<Entry>& entry) {
        entries.push_back(entry);
        if (!timer.isActive())
            timer.start();
    }
    void remove(const std::shared_ptr<Entry>& entry) {
        entry->alive = false;
        std::erase(entries, entry);
        if (entries.empty())
            timer.stop();
    }
    void tick() {
        // An action may add or remove actions, its own included: run over a copy, which
        // also keeps a removed action alive until it returns.
        const auto current = entries;
        for (const auto& entry : current)
            if (entry->alive)
                entry->action();
    }

    QTimer timer;
    std::vector<std::shared_ptr<Entry>> entries;
};

namespace {

// Below this a repeating interval is a frame rate, and shares its ticks.
constexpr double frameIntervalLimit = 0.1;

class TickerHandle : public TimerHandle {
public:
    TickerHandle(std::shared_ptr<TimerScheduler::Ticker> ticker, std::function<void()> action)
        : m_ticker(std::move(ticker))
        , m_entry(std::make_shared<TimerScheduler::Ticker::Entry>()) {
        m_entry->action = std::move(action);
        m_ticker->add(m_entry);
    }
    ~TickerHandle() override { m_ticker->remove(m_entry); }

private:
    std::shared_ptr<TimerScheduler::Ticker> m_ticker;
    std::shared_ptr<TimerScheduler::Ticker::Entry> m_entry;
};

int toMilliseconds(double seconds) {
    return static_cast<int>(std::lround(std::max(0.0, seconds) * 1000.0));
}

class QTimerHandle : public TimerHandle {
public:
    QTimerHandle(std::shared_ptr<TimerScheduler::Spent> spent, double seconds, bool repeating,
                 double tolerance, std::function<void()> action)
        : m_timer(new QTimer)
        , m_spent(std::move(spent)) {
        m_timer->setSingleShot(!repeating);
        m_timer->setInterval(toMilliseconds(seconds));
        // Precise timers only where the caller cannot tolerate slack (frame ticks).
        m_timer->setTimerType(tolerance > 0 || seconds >= 1.0 ? Qt::CoarseTimer : Qt::PreciseTimer);
        QObject::connect(m_timer, &QTimer::timeout, m_timer,
                         [spent = m_spent, action = std::move(action)] {
                             spent->freeIfIdle();
                             ++spent->running;
                             action();
                             --spent->running;
                         });
        m_timer->start();
    }
    ~QTimerHandle() override {
        if (m_spent->running > 0) {
            m_timer->stop();
            m_spent->timers.push_back(m_timer);
        } else {
            delete m_timer;
        }
    }

private:
    QTimer* m_timer;
    std::shared_ptr<TimerScheduler::Spent> m_spent;
};

} // namespace

TimerScheduler::TimerScheduler()
    : m_spent(std::make_shared<Spent>()) {
    m_clock.start();
}

TimerScheduler::~TimerScheduler() = default;

double TimerScheduler::now() const {
    return static_cast<double>(m_clock.nsecsElapsed()) / 1e9;
}

QDateTime TimerScheduler::wallTime() const {
    return QDateTime::currentDateTime();
}

Timer TimerScheduler::after(double seconds, std::function<void()> action) {
    return std::make_unique<QTimerHandle>(m_spent, seconds, false, 0, std::move(action));
}

Timer TimerScheduler::every(double seconds, std::function<void()> action, double tolerance) {
    if (tolerance == 0 && seconds < frameIntervalLimit) {
        const int ms = std::max(1, toMilliseconds(seconds));
        auto& ticker = m_tickers[ms];
        if (!ticker)
            ticker = std::make_shared<Ticker>(ms);
        return std::make_unique<TickerHandle>(ticker, std::move(action));
    }
    return std::make_unique<QTimerHandle>(m_spent, seconds, true, tolerance, std::move(action));
}

void TimerScheduler::afterGuarded(const QObject* guard, double seconds,
                                  std::function<void()> action) {
    QTimer::singleShot(toMilliseconds(seconds), guard, std::move(action));
}
