// SPDX-License-Identifier: MIT
#include "pet/animatedvalue.h"

#include <QTest>

#include <cmath>

class TestAnimatedValue : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void springSettlesAtTarget_data() {
        QTest::addColumn<double>("response");
        QTest::addColumn<double>("damping");
        QTest::addColumn<double>("velocity");
        QTest::newRow("bouncy bounce") << 0.26 << 0.5 << 0.0;
        QTest::newRow("soft stretch") << 0.7 << 0.85 << 0.0;
        QTest::newRow("critically damped") << 0.3 << 1.0 << 0.0;
        QTest::newRow("overdamped") << 0.3 << 1.4 << 0.0;
        QTest::newRow("thrown the other way") << 0.3 << 0.6 << -80.0;
    }
    void springSettlesAtTarget() {
        QFETCH(double, response);
        QFETCH(double, damping);
        QFETCH(double, velocity);
        AnimatedValue v(0, 0.01);
        // Give it a velocity by retargeting mid-flight when asked to.
        if (velocity != 0) {
            v.easeTo(velocity * -0.1, 0.2, Easing::easeInOut(), 0);
            QVERIFY(v.isMoving(0.1));
        }
        v.springTo(10, Spring(response, damping), 0.1);
        QVERIFY(v.isMoving(0.11));
        double t = 0.1;
        while (v.isMoving(t)) {
            t += 1.0 / 60;
            QVERIFY2(t < 5, "spring never settled");
        }
        QCOMPARE(v.value(t), 10.0);
        QVERIFY(std::abs(v.value(t - 1.0 / 60) - 10) < 0.05);
    }

    void underdampedSpringOvershoots() {
        AnimatedValue v(0, 0.001);
        v.springTo(1, Spring(0.26, 0.5), 0);
        double peak = 0;
        for (double t = 0; t < 1; t += 0.005)
            peak = std::max(peak, v.value(t));
        QVERIFY(peak > 1.1);
    }

    void retargetKeepsPositionAndVelocity() {
        AnimatedValue v(0, 0.001);
        v.springTo(10, Spring(0.5, 0.7), 0);
        const double before = v.value(0.1);
        constexpr double h = 1e-5;
        const double slope = (v.value(0.1) - v.value(0.1 - h)) / h;
        v.springTo(-10, Spring(0.3, 0.6), 0.1);
        QVERIFY(std::abs(v.value(0.1) - before) < 1e-9);
        const double after = (v.value(0.1 + h) - v.value(0.1)) / h;
        QVERIFY(std::abs(slope) > 10);
        QVERIFY(std::abs(after - slope) < 0.5);
    }

    void repeatingEaseGoesBackAndForth() {
        AnimatedValue v(0.99, 0);
        v.easeTo(1.015, 2.6, Easing::easeInOut(), 1.0, true);
        QCOMPARE(v.value(1.0), 0.99);
        QVERIFY(std::abs(v.value(3.6) - 1.015) < 1e-9);
        QVERIFY(std::abs(v.value(6.2) - 0.99) < 1e-9);
        QVERIFY(std::abs(v.value(2.3) - v.value(4.9)) < 1e-9); // mirrored about the peak
        QVERIFY(v.isMoving(1000));
    }

    void nextTimeAtFindsEachCrossing() {
        AnimatedValue v(0, 0);
        v.easeTo(1, 2, Easing::easeInOut(), 0, true);
        double t = 0;
        // Rising through 0.25 in the first half, falling through it in the second.
        for (int i = 0; i < 4; ++i) {
            const auto next = v.nextTimeAt(0.25, t);
            QVERIFY(next);
            QVERIFY(*next > t);
            QVERIFY(std::abs(v.value(*next) - 0.25) < 1e-6);
            t = *next;
        }
        QVERIFY(t > 4 && t < 8);
        QVERIFY(!v.nextTimeAt(1.5, 0));
        AnimatedValue still(3, 0);
        QVERIFY(!still.nextTimeAt(3, 0));
    }
};

QTEST_GUILESS_MAIN(TestAnimatedValue)
#include "tst_animatedvalue.moc"
