// SPDX-License-Identifier: MIT
#include "platform/fake/manualscheduler.h"
#include "platform/pointerfreshness.h"

#include <QSignalSpy>
#include <QTest>

namespace {

constexpr double maxAge = 1.5;

// Runs `script`, steps like "0 seen 10,20; 1 vouch; 3 unvouch; 4 forget" at those times.
void play(ManualScheduler& scheduler, PointerFreshness& freshness, const QString& script) {
    for (const QString& step : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList words = step.simplified().split(QLatin1Char(' '));
        scheduler.advance(words.at(0).toDouble() - scheduler.now());
        const QString& action = words.at(1);
        if (action == QLatin1String("seen")) {
            const QStringList xy = words.at(2).split(QLatin1Char(','));
            freshness.seen(QPointF(xy.at(0).toDouble(), xy.at(1).toDouble()));
        } else if (action == QLatin1String("vouch")) {
            freshness.setVouched(true);
        } else if (action == QLatin1String("unvouch")) {
            freshness.setVouched(false);
        } else {
            QCOMPARE(action, QStringLiteral("forget"));
            freshness.forget();
        }
    }
}

} // namespace

class TestPointerFreshness : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void freshness_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<double>("probe");
        QTest::addColumn<std::optional<QPointF>>("position");
        QTest::addColumn<int>("staleSignals");
        const std::optional<QPointF> none;
        const std::optional<QPointF> a = QPointF(10, 20);
        const std::optional<QPointF> b = QPointF(30, 40);

        QTest::newRow("nothing seen") << "" << 5.0 << none << 0;
        QTest::newRow("just seen") << "0 seen 10,20" << 1.49 << a << 0;
        QTest::newRow("seen 1.5 s ago is stale") << "0 seen 10,20" << 1.5 << none << 1;
        QTest::newRow("stale is said once") << "0 seen 10,20" << 30.0 << none << 1;
        QTest::newRow("a later sighting renews") << "0 seen 10,20; 1 seen 30,40" << 2.49 << b << 0;
        QTest::newRow("the renewal runs out") << "0 seen 10,20; 1 seen 30,40" << 2.5 << none << 1;
        QTest::newRow("the same place seen again renews")
            << "0 seen 10,20; 1.4 seen 10,20" << 2.8 << a << 0;
        QTest::newRow("seen again after going stale")
            << "0 seen 10,20; 2 seen 30,40" << 3.0 << b << 1;
        QTest::newRow("vouched for holds without events")
            << "0 vouch; 0 seen 10,20; 0.5 seen 30,40" << 600.0 << b << 0;
        QTest::newRow("vouched before the sighting ran out")
            << "0 seen 10,20; 1 vouch" << 60.0 << a << 0;
        QTest::newRow("vouching ends: holds 1.5 s more")
            << "0 vouch; 0 seen 10,20; 10 unvouch" << 11.49 << a << 0;
        QTest::newRow("vouching ended 1.5 s ago")
            << "0 vouch; 0 seen 10,20; 10 unvouch" << 11.5 << none << 1;
        QTest::newRow("vouching for nothing knows nothing") << "0 vouch" << 5.0 << none << 0;
        QTest::newRow("forgotten at once") << "0 seen 10,20; 0.2 forget" << 0.2 << none << 1;
        QTest::newRow("forgotten while vouched for")
            << "0 vouch; 0 seen 10,20; 5 forget" << 5.0 << none << 1;
        QTest::newRow("forgetting a stale position says nothing more")
            << "0 seen 10,20; 2 forget" << 3.0 << none << 1;
        QTest::newRow("forgetting ends vouching")
            << "0 vouch; 0 seen 10,20; 1 forget; 1 seen 30,40" << 2.5 << none << 2;
    }
    void freshness() {
        QFETCH(QString, script);
        QFETCH(double, probe);
        QFETCH(std::optional<QPointF>, position);
        QFETCH(int, staleSignals);
        ManualScheduler scheduler;
        PointerFreshness freshness(scheduler, maxAge);
        QSignalSpy stale(&freshness, &PointerFreshness::wentStale);
        play(scheduler, freshness, script);
        scheduler.advance(probe - scheduler.now());
        QCOMPARE(freshness.position(), position);
        QCOMPARE(stale.count(), staleSignals);
    }

    // A fast mouse sends hundreds of sightings a second; they must not pile up timers, and a
    // forgotten or vouched-for position wakes nothing.
    void armsOneTimerAtMost() {
        ManualScheduler scheduler;
        PointerFreshness freshness(scheduler, maxAge);
        for (int i = 0; i < 500; ++i) {
            freshness.seen(QPointF(i, 0));
            scheduler.advance(0.001);
        }
        QCOMPARE(scheduler.pendingCount(), 1);
        freshness.setVouched(true);
        QCOMPARE(scheduler.pendingCount(), 0);
        freshness.setVouched(false);
        QCOMPARE(scheduler.pendingCount(), 1);
        freshness.forget();
        QCOMPARE(scheduler.pendingCount(), 0);
        freshness.seen(QPointF(1, 1));
        scheduler.advance(maxAge);
        QCOMPARE(scheduler.pendingCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestPointerFreshness)
#include "tst_pointerfreshness.moc"
