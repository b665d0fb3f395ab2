// SPDX-License-Identifier: MIT
#pragma once

#include "platform/scheduler.h"

#include <QPointer>

#include <vector>

// Test scheduler: time stands still until advance(seconds), which fires what is due in
// order of due time (ties in the order they were armed).
class ManualScheduler : public Scheduler {
public:
    explicit ManualScheduler(QDateTime wallStart = QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    ~ManualScheduler() override;

    double now() const override { return m_now; }
    QDateTime wallTime() const override;
    Timer after(double seconds, std::function<void()> action) override;
    Timer every(double seconds, std::function<void()> action, double tolerance = 0) override;
    void afterGuarded(const QObject* guard, double seconds, std::function<void()> action) override;

    void advance(double seconds);
    // Entries still armed; lets a test check that nothing wakes an idle object.
    int pendingCount() const;
    // Seconds until the next armed entry fires, or a negative number when none is armed.
    double nextDueIn() const;

    struct Entry;

private:
    double m_now = 0;
    QDateTime m_wallStart;
    quint64 m_nextId = 1;
    std::vector<std::shared_ptr<Entry>> m_entries;
};
