// SPDX-License-Identifier: MIT
#include "platform/fake/manualscheduler.h"
#include "platform/linux/thresholdidleclock.h"

#include <QTest>

class TestThresholdIdleClock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readings_data();
    void readings();
};

// A script of steps on a clock whose notices come after 5 idle seconds: "+N" lets N seconds
// pass, "idled"/"resumed" are the desktop's notices, "observeN" a measured idle time, and
// "=N" checks the reading.
void TestThresholdIdleClock::readings_data() {
    QTest::addColumn<QString>("script");
    QTest::newRow("no notice: active") << "+30 =0";
    QTest::newRow("counts from the input the notice implies") << "+5 idled =5 +60 =65";
    QTest::newRow("back: active again") << "+5 idled +10 resumed =0 +3 =0";
    QTest::newRow("a repeated notice keeps the first start") << "+5 idled +10 idled =15";
    QTest::newRow("a second absence starts afresh") << "+5 idled +10 resumed +5 idled =5";
    QTest::newRow("measured at start") << "observe40 =40 +2 =42";
    QTest::newRow("measured below the threshold: active") << "observe3 =0 +4 =0";
}

void TestThresholdIdleClock::readings() {
    QFETCH(QString, script);
    ManualScheduler scheduler;
    ThresholdIdleClock clock(scheduler, 5);
    for (const QString& step : script.split(QLatin1Char(' '))) {
        if (step.startsWith(QLatin1Char('+')))
            scheduler.advance(step.mid(1).toDouble());
        else if (step == QLatin1String("idled"))
            clock.idled();
        else if (step == QLatin1String("resumed"))
            clock.resumed();
        else if (step.startsWith(QLatin1String("observe")))
            clock.observe(step.mid(7).toDouble());
        else
            QVERIFY2(
                qFuzzyCompare(1 + clock.secondsSinceLastInput(), 1 + step.mid(1).toDouble()),
                qPrintable(
                    QStringLiteral("%1 read %2").arg(step).arg(clock.secondsSinceLastInput())));
    }
}

QTEST_GUILESS_MAIN(TestThresholdIdleClock)
#include "tst_thresholdidleclock.moc"
