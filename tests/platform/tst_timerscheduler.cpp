// SPDX-License-Identifier: MIT
#include "platform/timerscheduler.h"

#include <QTest>

class TestTimerScheduler : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cancelsWhenTheHandleGoes() {
        TimerScheduler scheduler;
        int fired = 0;
        Timer kept = scheduler.after(0.01, [&] { ++fired; });
        Timer dropped = scheduler.after(0.01, [&] { fired += 100; });
        dropped.reset();
        QTRY_COMPARE(fired, 1);
        QTest::qWait(50);
        QCOMPARE(fired, 1);
    }

    void aHandleMayDieInsideItsOwnAction() {
        TimerScheduler scheduler;
        int ticks = 0;
        QString seen;
        Timer repeating;
        repeating = scheduler.every(0.005, [&, word = QStringLiteral("purr")] {
            ++ticks;
            repeating.reset();
            // The action's own captures are still alive after its handle went.
            seen = word;
        });
        QTRY_VERIFY(!repeating);
        QCOMPARE(seen, QStringLiteral("purr"));
        QTest::qWait(40);
        QCOMPARE(ticks, 1);
    }
};

QTEST_MAIN(TestTimerScheduler)
#include "tst_timerscheduler.moc"
