// SPDX-License-Identifier: MIT
#include "platform/timerscheduler.h"

#include <QPointer>
#include <QThread>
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

namespace {

// Below this a repeating interval is a frame rate, and shares its ticks.
constexpr double frameIntervalLimit = 0.1;
// Frames this close together carry the short timers.
constexpr int displayRateMs = 20;
// Timers shorter than this are short timers.
constexpr double shortLimit = 1.0;

int toMilliseconds(double seconds) {
    return static_cast<int>(std::lround(std::max(0.0, seconds) * 1000.0));
}

} // namespace

// The timers of less than a second. Each goes off at the first display-rate frame at or after
// its time while such frames run, and otherwise when the one precise wake-up, armed for the
// earliest, comes.
struct TimerScheduler::ShortTimers {
    struct Entry {
        double due = 0;
        double interval = 0; // repeating when above zero
        std::function<void()> action;
        bool alive = true;
    };

    // A copy of the scheduler's clock: handles may outlive the scheduler.
    explicit ShortTimers(QElapsedTimer clock)
        : clock(clock) {
        wake.setSingleShot(true);
        wake.setTimerType(Qt::PreciseTimer);
        QObject::connect(&wake, &QTimer::timeout, &wake, [this] { run(); });
    }
    double now() const { return static_cast<double>(clock.nsecsElapsed()) / 1e9; }
    std::shared_ptr<Entry> add(double seconds, double interval, std::function<void()> action) {
        auto entry = std::make_shared<Entry>();
        entry->due = now() + std::max(0.0, seconds);
        entry->interval = interval;
        entry->action = std::move(action);
        entries.push_back(entry);
        rearm();
        return entry;
    }
    void remove(const std::shared_ptr<Entry>& entry) {
        entry->alive = false;
        std::erase(entries, entry);
        rearm();
    }
    void setFramesRunning(bool running) {
        framesRunning += running ? 1 : -1;
        rearm();
    }
    void run() {
        const double t = now();
        // An action may add or cancel timers, its own included: run over a copy.
        const auto current = entries;
        for (const auto& entry : current) {
            if (!entry->alive || entry->due > t)
                continue;
            if (entry->interval > 0) {
                entry->due += entry->interval;
                if (entry->due <= t)
                    entry->due = t + entry->interval;
            } else {
                entry->alive = false;
                std::erase(entries, entry);
            }
            entry->action();
        }
        rearm();
    }
    void rearm() {
        if (framesRunning > 0 || entries.empty()) {
            wake.stop();
            return;
        }
        double earliest = entries.front()->due;
        for (const auto& entry : entries)
            earliest = std::min(earliest, entry->due);
        // Never early: a wake-up before the time would only have to sleep again.
        const auto ms = static_cast<int>(std::ceil(std::max(0.0, earliest - now()) * 1000.0));
        if (!wake.isActive() || wake.remainingTime() != ms)
            wake.start(ms);
    }

    const QElapsedTimer clock;
    std::vector<std::shared_ptr<Entry>> entries;
    QTimer wake;
    int framesRunning = 0;
};

// One QTimer for every frame-rate action of one interval; it runs while any is registered.
struct TimerScheduler::Ticker {
    struct Entry {
        std::function<void()> action;
        bool alive = true;
    };

    Ticker(int milliseconds, std::shared_ptr<ShortTimers> shortTimers)
        : carriesShortTimers(milliseconds <= displayRateMs)
        , shortTimers(std::move(shortTimers)) {
        timer.setInterval(milliseconds);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &timer, [this] { tick(); });
    }
    ~Ticker() {
        if (timer.isActive() && carriesShortTimers)
            shortTimers->setFramesRunning(false);
    }
    void add(const std::shared_ptr<Entry>& entry) {
        entries.push_back(entry);
        if (!timer.isActive()) {
            timer.start();
            if (carriesShortTimers)
                shortTimers->setFramesRunning(true);
        }
    }
    void remove(const std::shared_ptr<Entry>& entry) {
        entry->alive = false;
        std::erase(entries, entry);
        if (entries.empty() && timer.isActive()) {
            timer.stop();
            if (carriesShortTimers)
                shortTimers->setFramesRunning(false);
        }
    }
    void tick() {
        // Timers due by now first, so what they start shows in this frame.
        if (carriesShortTimers)
            shortTimers->run();
        // An action may add or remove actions, its own included: run over a copy, which
        // also keeps a removed action alive until it returns.
        const auto current = entries;
        for (const auto& entry : current)
            if (entry->alive)
                entry->action();
    }

    const bool carriesShortTimers;
    std::shared_ptr<ShortTimers> shortTimers;
    QTimer timer;
    std::vector<std::shared_ptr<Entry>> entries;
};

namespace {

class ShortHandle : public TimerHandle {
public:
    ShortHandle(std::shared_ptr<TimerScheduler::ShortTimers> timers,
                std::shared_ptr<TimerScheduler::ShortTimers::Entry> entry)
        : m_timers(std::move(timers))
        , m_entry(std::move(entry)) {}
    ~ShortHandle() override { m_timers->remove(m_entry); }

private:
    std::shared_ptr<TimerScheduler::ShortTimers> m_timers;
    std::shared_ptr<TimerScheduler::ShortTimers::Entry> m_entry;
};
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
    m_short = std::make_shared<ShortTimers>(m_clock);
}

TimerScheduler::~TimerScheduler() = default;

double TimerScheduler::now() const {
    return static_cast<double>(m_clock.nsecsElapsed()) / 1e9;
}

QDateTime TimerScheduler::wallTime() const {
    return QDateTime::currentDateTime();
}

bool TimerScheduler::shortTimer(double seconds) const {
    // The short timers' wake-up belongs to the thread that made the scheduler.
    return seconds < shortLimit && QThread::currentThread() == m_short->wake.thread();
}

Timer TimerScheduler::after(double seconds, std::function<void()> action) {
    if (shortTimer(seconds))
        return std::make_unique<ShortHandle>(m_short, m_short->add(seconds, 0, std::move(action)));
    return std::make_unique<QTimerHandle>(m_spent, seconds, false, 0, std::move(action));
}

Timer TimerScheduler::every(double seconds, std::function<void()> action, double tolerance) {
    if (tolerance == 0 && seconds < frameIntervalLimit) {
        const int ms = std::max(1, toMilliseconds(seconds));
        auto& ticker = m_tickers[ms];
        if (!ticker)
            ticker = std::make_shared<Ticker>(ms, m_short);
        return std::make_unique<TickerHandle>(ticker, std::move(action));
    }
    if (tolerance == 0 && shortTimer(seconds))
        return std::make_unique<ShortHandle>(m_short,
                                             m_short->add(seconds, seconds, std::move(action)));
    return std::make_unique<QTimerHandle>(m_spent, seconds, true, tolerance, std::move(action));
}

void TimerScheduler::afterGuarded(const QObject* guard, double seconds,
                                  std::function<void()> action) {
    if (shortTimer(seconds)) {
        m_short->add(seconds, 0,
                     [guard = QPointer<const QObject>(guard), action = std::move(action)] {
                         if (guard)
                             action();
                     });
        return;
    }
    QTimer::singleShot(toMilliseconds(seconds), guard, std::move(action));
}
