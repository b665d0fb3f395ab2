// SPDX-License-Identifier: MIT
#include "platform/fake/manualscheduler.h"

#include <algorithm>
#include <cmath>

struct ManualScheduler::Entry {
    quint64 id = 0;
    double due = 0;
    double interval = 0; // > 0 for repeating entries
    bool guarded = false;
    QPointer<const QObject> guard;
    std::function<void()> action;
    bool cancelled = false;
};

namespace {

class ManualTimerHandle : public TimerHandle {
public:
    explicit ManualTimerHandle(std::weak_ptr<ManualScheduler::Entry> entry)
        : m_entry(std::move(entry)) {}
    ~ManualTimerHandle() override {
        if (auto e = m_entry.lock())
            e->cancelled = true;
    }

private:
    std::weak_ptr<ManualScheduler::Entry> m_entry;
};

} // namespace

ManualScheduler::ManualScheduler(QDateTime wallStart)
    : m_wallStart(std::move(wallStart)) {}

ManualScheduler::~ManualScheduler() = default;

QDateTime ManualScheduler::wallTime() const {
    return m_wallStart.addMSecs(static_cast<qint64>(std::llround(m_now * 1000.0)));
}

Timer ManualScheduler::after(double seconds, std::function<void()> action) {
    auto e = std::make_shared<Entry>();
    e->id = m_nextId++;
    e->due = m_now + std::max(0.0, seconds);
    e->action = std::move(action);
    m_entries.push_back(e);
    return std::make_unique<ManualTimerHandle>(e);
}

Timer ManualScheduler::every(double seconds, std::function<void()> action, double) {
    auto e = std::make_shared<Entry>();
    e->id = m_nextId++;
    e->interval = std::max(seconds, 1e-6);
    e->due = m_now + e->interval;
    e->action = std::move(action);
    m_entries.push_back(e);
    return std::make_unique<ManualTimerHandle>(e);
}

void ManualScheduler::afterGuarded(const QObject* guard, double seconds,
                                   std::function<void()> action) {
    auto e = std::make_shared<Entry>();
    e->id = m_nextId++;
    e->due = m_now + std::max(0.0, seconds);
    e->guarded = true;
    e->guard = guard;
    e->action = std::move(action);
    m_entries.push_back(e);
}

void ManualScheduler::advance(double seconds) {
    const double target = m_now + std::max(0.0, seconds);
    // Tolerate float drift so that "advance(0.1)" ten times reaches a 1 s deadline.
    constexpr double epsilon = 1e-9;
    for (;;) {
        std::erase_if(m_entries, [](const auto& e) {
            return e->cancelled || (e->guarded && e->guard.isNull());
        });
        std::shared_ptr<Entry> next;
        for (const auto& e : m_entries)
            if (e->due <= target + epsilon && (!next || e->due < next->due))
                next = e;
        if (!next)
            break;
        m_now = std::max(m_now, next->due);
        if (next->interval > 0)
            next->due += next->interval;
        else
            next->cancelled = true;
        auto action = next->action; // the action may cancel or re-arm its own entry
        action();
    }
    m_now = target;
}

int ManualScheduler::pendingCount() const {
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(), [](const auto& e) {
        return !e->cancelled && !(e->guarded && e->guard.isNull());
    }));
}

double ManualScheduler::nextDueIn() const {
    double best = -1;
    for (const auto& e : m_entries)
        if (!e->cancelled && !(e->guarded && e->guard.isNull()))
            if (best < 0 || e->due - m_now < best)
                best = e->due - m_now;
    return best;
}
