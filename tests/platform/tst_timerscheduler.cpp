// SPDX-License-Identifier: MIT
#include "platform/timerscheduler.h"

#include <QElapsedTimer>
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

    void frameTimersOfOneIntervalTickTogether() {
        // Started half a frame apart, they still run in one wake-up: one clock for the view's
        // frames and the window's steps.
        TimerScheduler scheduler;
        QElapsedTimer clock;
        clock.start();
        qint64 viewAt = -1;
        QList<qint64> gaps;
        Timer view = scheduler.every(1.0 / 60, [&] { viewAt = clock.nsecsElapsed(); });
        QTest::qWait(8);
        Timer steps;
        steps = scheduler.every(1.0 / 60, [&] {
            gaps << clock.nsecsElapsed() - viewAt;
            // Stopping the other from inside an action skips it from then on.
            if (gaps.size() == 3)
                view.reset();
        });
        QTRY_VERIFY(gaps.size() >= 5);
        steps.reset();
        for (qsizetype i = 0; i < 3; ++i)
            QVERIFY2(gaps[i] < 2'000'000, qPrintable(QString::number(gaps[i])));
        QVERIFY(gaps[4] > 16'000'000);
    }
};

QTEST_MAIN(TestTimerScheduler)
#include "tst_timerscheduler.moc"
