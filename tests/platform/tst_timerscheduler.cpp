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

    void shortTimersGoOffWithTheFramesWhileTheyRun() {
        TimerScheduler scheduler;
        QElapsedTimer clock;
        clock.start();
        QList<qint64> frames;
        Timer frameTimer = scheduler.every(1.0 / 60, [&] { frames << clock.nsecsElapsed(); });
        QTest::qWait(30);
        // Started between two frames: each goes off at the first frame due, never before
        // its time, in the same wake-up as that frame.
        const qint64 start = clock.nsecsElapsed();
        const int framesBefore = static_cast<int>(frames.size());
        QList<qint64> fired(3, -1);
        QList<int> frameAfter(3, -1);
        const QList<double> delays = {0.0, 0.025, 0.05};
        std::vector<Timer> timers;
        for (int i = 0; i < 3; ++i)
            timers.push_back(scheduler.after(delays[i], [&, i] {
                fired[i] = clock.nsecsElapsed();
                frameAfter[i] = static_cast<int>(frames.size());
            }));
        QObject guard;
        bool guarded = false;
        scheduler.afterGuarded(&guard, 0.01, [&] { guarded = true; });
        auto doomed = std::make_unique<QObject>();
        bool orphaned = false;
        scheduler.afterGuarded(doomed.get(), 0.01, [&] { orphaned = true; });
        doomed.reset();
        QTRY_VERIFY(fired[2] >= 0);
        QVERIFY(guarded);
        QVERIFY(!orphaned);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(fired[i] - start >= static_cast<qint64>(delays[i] * 1e9));
            // The frame it rode on is recorded right after it.
            QTRY_VERIFY(frames.size() > frameAfter[i]);
            QVERIFY(frameAfter[i] >= framesBefore);
            QVERIFY2(frames[frameAfter[i]] - fired[i] < 2'000'000,
                     qPrintable(QString::number(frames[frameAfter[i]] - fired[i])));
        }

        // Once the frames stop, the short timers keep their time on their own: a pending one
        // and a repeating one.
        qint64 alone = -1;
        Timer pending = scheduler.after(0.04, [&] { alone = clock.nsecsElapsed(); });
        int repeats = 0;
        Timer repeating = scheduler.every(0.2, [&] { ++repeats; });
        const qint64 stopped = clock.nsecsElapsed();
        frameTimer.reset();
        QTRY_VERIFY(alone >= 0);
        QVERIFY(alone - stopped >= 40'000'000);
        QVERIFY2(alone - stopped < 80'000'000, qPrintable(QString::number(alone - stopped)));
        QTRY_COMPARE_WITH_TIMEOUT(repeats, 3, 2000);
    }
};

QTEST_MAIN(TestTimerScheduler)
#include "tst_timerscheduler.moc"
