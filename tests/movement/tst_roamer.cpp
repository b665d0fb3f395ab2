// SPDX-License-Identifier: MIT
#include "fakepetbody.h"
#include "movement/roamer.h"
#include "platform/fake/fakeplatform.h"
#include "platform/pointstring.h"

#include <QTest>

#include <cmath>

namespace {

const QString posKey = QStringLiteral("tamsel.petOrigin");
const QRectF mainVisible(0, 0, 1440, 875);
// A larger second monitor to the right, reaching below the main one.
const ScreenInfo secondScreen{QStringLiteral("second"), QRectF(1440, -200, 1920, 1080),
                              QRectF(1440, -200, 1920, 1040)};

// The pet with its roamer on two screens; the primary available area is 1440 × 875.
struct Pet {
    explicit Pet(QRectF mainVisibleFrame = mainVisible, bool fast = false)
        : roamer(window, state, fake.scheduler, fake.random, fake.idle, fake.screens, fake.pointer,
                 fake.settings, fast) {
        fake.screens.list = {
            ScreenInfo{QStringLiteral("main"), QRectF(0, 0, 1440, 900), mainVisibleFrame},
            secondScreen};
    }
    // Runs one roaming decision with the given draw (and coin), the trip's random fractions,
    // then lets its glide finish.
    void decide(int draw, QList<int> more = {}, QList<double> tripFractions = {}) {
        fake.random.integers = QList<int>{draw} + more;
        fake.random.fractions = QList<double>{0} + tripFractions; // first: a 90 s delay
        roamer.scheduleNextMove();
        fake.scheduler.advance(90);
        leanAtStart = state.gazeLean();
        fake.scheduler.advance(1.3);
    }
    QPointF origin() const { return window.rect.topLeft(); }

    FakePlatform fake;
    FakePetWindow window;
    FakePetBody state;
    Roamer roamer;
    double leanAtStart = 0;
};

} // namespace

class TestRoamer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decisionDelay_data() {
        QTest::addColumn<bool>("fast");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<double>("delay");
        QTest::newRow("normal, shortest") << false << 0.0 << 90.0;
        QTest::newRow("normal, longest") << false << 1.0 << 125.0;
        QTest::newRow("fast, shortest") << true << 0.0 << 5.0;
        QTest::newRow("fast, longest") << true << 1.0 << 10.0;
    }
    void decisionDelay() {
        QFETCH(bool, fast);
        QFETCH(double, fraction);
        QFETCH(double, delay);
        Pet pet(mainVisible, fast);
        pet.fake.random.fractions = {fraction};
        pet.roamer.scheduleNextMove();
        QCOMPARE(pet.fake.scheduler.pendingCount(), 1);
        QCOMPARE(pet.fake.scheduler.nextDueIn(), delay);
        // A second call replaces the pending decision.
        pet.roamer.scheduleNextMove();
        QCOMPARE(pet.fake.scheduler.pendingCount(), 1);
    }

    void trips_data() {
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<double>("idle");
        QTest::addColumn<int>("draw");
        QTest::addColumn<int>("coin");
        QTest::addColumn<QList<double>>("fractions");
        QTest::addColumn<QRectF>("visible");
        QTest::addColumn<QPointF>("target");
        QTest::addColumn<double>("lean");
        const QList<double> none;
        // Corners of the primary available area, 18 logical pixels in: TL (18, 765), TR (1292,
        // 765), BL (18, 18), BR (1292, 18).
        QTest::newRow("hop away from a pointer at the bottom left")
            << QPointF(600, 400) << QPointF(30, 30) << 0.0 << 0 << 0 << none << mainVisible
            << QPointF(1292, 765) << 0.5;
        QTest::newRow("hop skips the corner it sits in")
            << QPointF(1292, 765) << QPointF(30, 30) << 0.0 << 3 << 0 << none << mainVisible
            << QPointF(1292, 18) << 0.5;
        QTest::newRow("hop tie: the earlier corner wins")
            << QPointF(1292, 18) << QPointF(655, 391.5) << 0.0 << 0 << 0 << none << mainVisible
            << QPointF(18, 765) << -0.5;
        QTest::newRow("doze to the nearest corner")
            << QPointF(600, 400) << QPointF() << 110.0 << 0 << 0 << none << mainVisible
            << QPointF(18, 765) << -0.4;
        QTest::newRow("doze tie: the earlier corner wins")
            << QPointF(100, 391.5) << QPointF() << 500.0 << 0 << 0 << none << mainVisible
            << QPointF(18, 765) << -0.4;
        QTest::newRow("doze stays within 30 logical pixels of a corner")
            << QPointF(30, 30) << QPointF() << 110.0 << 0 << 0 << none << mainVisible
            << QPointF(30, 30) << 0.0;
        QTest::newRow("just under the doze threshold it wanders")
            << QPointF(600, 400) << QPointF() << 109.9 << 4 << 0 << QList<double>{0, 0}
            << mainVisible << QPointF(30, 30) << -0.4;
        QTest::newRow("wander, far end of the range")
            << QPointF(600, 400) << QPointF() << 0.0 << 6 << 0 << QList<double>{1, 1} << mainVisible
            << QPointF(1280, 753) << 0.4;
        QTest::newRow("wander on a frame too narrow does nothing")
            << QPointF(0, 400) << QPointF() << 0.0 << 5 << 0 << QList<double>{0, 0}
            << QRectF(0, 0, 190, 875) << QPointF(0, 400) << 0.0;
        QTest::newRow("edge cling right")
            << QPointF(600, 400) << QPointF() << 0.0 << 7 << 0 << QList<double>{0.5} << mainVisible
            << QPointF(1300, 400) << 0.5;
        QTest::newRow("edge cling left near the bottom stops 12 logical pixels up")
            << QPointF(600, 20) << QPointF() << 0.0 << 8 << 1 << QList<double>{0} << mainVisible
            << QPointF(10, 12) << -0.5;
        QTest::newRow("edge cling near the top stops 12 logical pixels down")
            << QPointF(600, 760) << QPointF() << 0.0 << 8 << 1 << QList<double>{1} << mainVisible
            << QPointF(10, 771) << -0.5;
        QTest::newRow("peek at the right edge leaves 22 logical pixels on screen")
            << QPointF(1000, 400) << QPointF() << 0.0 << 9 << 0 << none << QRectF(0, 0, 1440, 875)
            << QPointF(1418, 400) << 0.7;
        QTest::newRow("peek at the left edge leaves 22 logical pixels on screen")
            << QPointF(100, 400) << QPointF() << 0.0 << 9 << 0 << none << mainVisible
            << QPointF(-108, 400) << -0.7;
    }
    void trips() {
        QFETCH(QPointF, start);
        QFETCH(QPointF, pointer);
        QFETCH(double, idle);
        QFETCH(int, draw);
        QFETCH(int, coin);
        QFETCH(QList<double>, fractions);
        QFETCH(QRectF, visible);
        QFETCH(QPointF, target);
        QFETCH(double, lean);
        Pet pet(visible);
        pet.window.rect.moveTopLeft(start);
        pet.fake.pointer.where = pointer;
        pet.fake.idle.idleSeconds = idle;
        pet.decide(draw, {coin}, fractions);
        QCOMPARE(pet.origin(), target);
        QCOMPARE(pet.leanAtStart, lean);
        QVERIFY(!pet.roamer.gliding());
        QCOMPARE(pet.state.gazeLean(), 0.0);
    }

    void tripsOnTheSecondScreenStayThere() {
        Pet pet;
        pet.window.rect.moveTopLeft(QPointF(2000, 300));
        pet.fake.pointer.where = QPointF(1500, -150);
        pet.decide(0);
        // Farthest corner of the second screen's available area from the pointer: top right.
        QCOMPARE(pet.origin(), QPointF(3360 - 130 - 18, 840 - 92 - 18));
        pet.decide(4, {}, {0, 0});
        QCOMPARE(pet.origin(), QPointF(1470, -170));
    }

    void glideDuration_data() {
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<QList<double>>("fractions");
        QTest::addColumn<QPointF>("target");
        QTest::addColumn<double>("duration");
        QTest::newRow("28 logical pixels take 0.62 s")
            << QPointF(58, 30) << QList<double>{0, 0} << QPointF(30, 30) << 0.62;
        QTest::newRow("700 logical pixels take 1.1 s")
            << QPointF(730, 30) << QList<double>{0, 0} << QPointF(30, 30) << 1.1;
        QTest::newRow("long trip is capped at 1.25 s")
            << QPointF(30, 30) << QList<double>{1, 1} << QPointF(1280, 753) << 1.25;
    }
    void glideDuration() {
        QFETCH(QPointF, start);
        QFETCH(QList<double>, fractions);
        QFETCH(QPointF, target);
        QFETCH(double, duration);
        Pet pet;
        pet.window.rect.moveTopLeft(start);
        pet.fake.random.integers = {4};
        pet.fake.random.fractions = QList<double>{0} + fractions;
        pet.roamer.scheduleNextMove();
        pet.fake.scheduler.advance(90);
        const QPointF from = pet.origin();
        QVERIFY(pet.roamer.gliding());
        double elapsed = 0;
        QList<double> progress;
        while (pet.roamer.gliding() && elapsed < 2) {
            pet.fake.scheduler.advance(1.0 / 60);
            elapsed += 1.0 / 60;
            progress << (pet.origin().x() - from.x());
        }
        QVERIFY(elapsed >= duration - 1e-9);
        QVERIFY(elapsed < duration + 1.0 / 60 + 1e-6);
        QCOMPARE(pet.origin(), target); // exactly
        QCOMPARE(pet.state.gazeLean(), 0.0);
        // The pet speeds up, then slows down, and never goes back.
        for (int i = 1; i < progress.size(); ++i)
            QVERIFY(std::abs(progress[i]) >= std::abs(progress[i - 1]));
        const int n = static_cast<int>(progress.size());
        QVERIFY(std::abs(progress[n / 2] - progress[n / 2 - 1]) >
                std::abs(progress[1] - progress[0]));
        QVERIFY(std::abs(progress[n - 1] - progress[n - 2]) <
                std::abs(progress[n / 2] - progress[n / 2 - 1]));
        // No glide timer survives the glide: only the next decision is armed.
        QCOMPARE(pet.fake.scheduler.pendingCount(), 1);
        QCOMPARE(pet.fake.settings.value(posKey).toString(), PointString::fromPoint(pet.origin()));
    }

    void peekReturnsFromTheSameEdge() {
        Pet pet;
        pet.window.rect.moveTopLeft(QPointF(100, 400));
        pet.fake.settings.setValue(posKey, QStringLiteral("{100, 400}"));
        pet.decide(9, {}, {0, 0}); // the next decision in 90 s, a 1.3 s wait at the edge
        QCOMPARE(pet.origin(), QPointF(-108, 400));
        // A peek position is never remembered.
        QCOMPARE(pet.fake.settings.value(posKey).toString(), QStringLiteral("{100, 400}"));
        pet.fake.scheduler.advance(1.3 + 0.7 + 0.05);
        QCOMPARE(pet.origin(), QPointF(18, 400));
        QCOMPARE(pet.fake.settings.value(posKey).toString(), QStringLiteral("{18, 400}"));
    }

    void peekAtAnEdgeSharedWithAnotherScreenReturnsToItsOwn_data() {
        QTest::addColumn<bool>("unplugged");
        QTest::addColumn<QPointF>("back");
        QTest::newRow("screen kept") << false << QPointF(1440 + 18, 300);
        QTest::newRow("screen unplugged during the wait") << true << QPointF(18, 300);
    }
    void peekAtAnEdgeSharedWithAnotherScreenReturnsToItsOwn() {
        QFETCH(bool, unplugged);
        QFETCH(QPointF, back);
        Pet pet;
        // On the second screen, whose left edge borders the main one.
        pet.window.rect.moveTopLeft(QPointF(1600, 300));
        pet.decide(9, {}, {0, 0});
        // The peek ends with 22 logical pixels on its own screen and the rest on the main one.
        QCOMPARE(pet.origin(), QPointF(1440 - 130 + 22, 300));
        if (unplugged)
            pet.fake.screens.list.removeLast();
        pet.fake.scheduler.advance(1.3 + 0.7 + 0.05);
        QCOMPARE(pet.origin(), back);
    }

    void peekInterrupted_data() {
        QTest::addColumn<bool>("calm");
        QTest::addColumn<QPointF>("end");
        QTest::newRow("dragging during the wait: no return") << false << QPointF(-108, 400);
        QTest::newRow("calm mode snaps to the nearest corner") << true << QPointF(18, 765);
    }
    void peekInterrupted() {
        QFETCH(bool, calm);
        QFETCH(QPointF, end);
        Pet pet;
        pet.window.rect.moveTopLeft(QPointF(100, 400));
        pet.decide(9, {}, {0, 1}); // the next decision in 90 s, a 2.2 s wait at the edge
        QCOMPARE(pet.origin(), QPointF(-108, 400));
        if (calm)
            pet.roamer.setCalmMode(true);
        else
            pet.roamer.setDragging(true);
        pet.fake.scheduler.advance(5);
        QCOMPARE(pet.origin(), end);
        QCOMPARE(pet.fake.scheduler.pendingCount(), 1);
    }

    void decisionRefusals_data() {
        QTest::addColumn<double>("reactionAgo");
        QTest::addColumn<bool>("calm");
        QTest::addColumn<bool>("dragging");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("moves");
        QTest::newRow("1.9 s after a pointer reaction") << 1.9 << false << false << false << false;
        QTest::newRow("2 s after a pointer reaction") << 2.0 << false << false << false << true;
        QTest::newRow("calm") << 100.0 << true << false << false << false;
        QTest::newRow("dragging") << 100.0 << false << true << false << false;
        QTest::newRow("hidden") << 100.0 << false << false << true << false;
    }
    void decisionRefusals() {
        QFETCH(double, reactionAgo);
        QFETCH(bool, calm);
        QFETCH(bool, dragging);
        QFETCH(bool, hidden);
        QFETCH(bool, moves);
        Pet pet;
        pet.window.rect.moveTopLeft(QPointF(600, 400));
        pet.roamer.setCalmMode(calm);
        pet.roamer.setDragging(dragging);
        pet.state.setHidden(hidden);
        pet.roamer.setLastCursorReaction(90 - reactionAgo);
        pet.decide(0);
        QCOMPARE(pet.origin() != QPointF(600, 400), moves);
        QCOMPARE(pet.fake.scheduler.pendingCount(), 1); // the next decision is armed anyway
    }

    void draggingCancelsTheGlideWhereItStands() {
        Pet pet;
        pet.window.rect.moveTopLeft(QPointF(600, 400));
        pet.fake.random.integers = {0};
        pet.fake.random.fractions = {0};
        pet.roamer.scheduleNextMove();
        pet.fake.scheduler.advance(90.3);
        const QPointF midway = pet.origin();
        QVERIFY(midway != QPointF(600, 400));
        pet.roamer.setDragging(true);
        pet.roamer.cancelGlide();
        pet.fake.scheduler.advance(2);
        QCOMPARE(pet.origin(), midway);
        QCOMPARE(pet.state.gazeLean(), 0.0);
        QVERIFY(!pet.fake.settings.contains(posKey));
    }

    void rescue_data() {
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<QPointF>("end");
        QTest::newRow("off every screen: primary screen's nearest corner")
            << QPointF(5000, 5000) << QPointF(1292, 765);
        QTest::newRow("centre below the second screen's available area")
            << QPointF(2000, -280) << QPointF(1458, -182);
        QTest::newRow("on screen: stays") << QPointF(600, 400) << QPointF(600, 400);
    }
    void rescue() {
        QFETCH(QPointF, start);
        QFETCH(QPointF, end);
        Pet pet;
        pet.window.rect.moveTopLeft(start);
        pet.roamer.rescueIfStranded();
        QCOMPARE(pet.origin(), end);
        QCOMPARE(pet.fake.settings.contains(posKey), start != end);
    }
};

QTEST_GUILESS_MAIN(TestRoamer)
#include "tst_roamer.moc"
