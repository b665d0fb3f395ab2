// SPDX-License-Identifier: MIT
#include "fakepetbody.h"
#include "movement/cursormotion.h"
#include "movement/cursorreactor.h"
#include "platform/fake/fakeplatform.h"

#include <QTest>

#include <cmath>

namespace {

const ScreenInfo primaryScreen{QStringLiteral("main"), QRectF(0, 0, 1440, 900),
                               QRectF(0, 0, 1440, 875)};
// A larger second monitor to the right, reaching below the main one.
const ScreenInfo secondScreen{QStringLiteral("second"), QRectF(1440, -200, 1920, 1080),
                              QRectF(1440, -200, 1920, 1040)};

double length(QPointF v) {
    return std::hypot(v.x(), v.y());
}

// A clock that can jump ahead without firing what falls due meanwhile, as when the event
// loop stalls.
class StallingScheduler : public ManualScheduler {
public:
    double now() const override { return ManualScheduler::now() + stalled; }
    double stalled = 0;
};

// The pet and its reactor on two screens; the 130 × 92 panel starts at (600, 400), so its
// centre is at (665, 446).
struct Pet {
    Pet() {
        fake.screens.list = {primaryScreen, secondScreen};
        window.rect.moveTopLeft(QPointF(600, 400));
        reactor = std::make_unique<CursorReactor>(
            window, state, [this] { return enabled; }, scheduler, fake.pointer, fake.screens);
        reactor->setOnActiveMove([this] { ++activeMoves; });
        reactor->start();
    }
    QPointF centre() const { return window.rect.center(); }
    void pointAt(QPointF offsetFromCentre) { fake.pointer.moveTo(centre() + offsetFromCentre); }

    FakePlatform fake;
    FakePetBody state;
    StallingScheduler scheduler;
    FakePetWindow window;
    bool enabled = true;
    int activeMoves = 0;
    std::unique_ptr<CursorReactor> reactor;
};

} // namespace

class TestCursorReactor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void gaze_data() {
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<double>("gaze");
        QTest::newRow("100 right") << QPointF(100, 0) << true << 0.625;
        QTest::newRow("100 left, 200 up") << QPointF(-100, 200) << true << -0.625;
        QTest::newRow("170 right, 100 up is clamped") << QPointF(170, 100) << true << 1.0;
        QTest::newRow("281 away looks ahead") << QPointF(281, 0) << true << 0.0;
        QTest::newRow("disabled does not look") << QPointF(100, 0) << false << 0.0;
    }
    void gaze() {
        QFETCH(QPointF, offset);
        QFETCH(bool, enabled);
        QFETCH(double, gaze);
        Pet pet;
        pet.enabled = enabled;
        pet.state.setGaze(0.3);
        pet.pointAt(offset);
        QCOMPARE(pet.state.gazeLean(), enabled ? gaze : 0.3);
        // Neutral never moves the pet and arms nothing.
        QCOMPARE(pet.scheduler.pendingCount(), 0);
        QCOMPARE(pet.window.moves, 0);
    }

    void target_data() {
        QTest::addColumn<CursorMode>("mode");
        QTest::addColumn<QPointF>("centre");
        QTest::addColumn<QPointF>("cursor");
        QTest::addColumn<QRectF>("bounds");
        QTest::addColumn<bool>("has");
        QTest::addColumn<QPointF>("targetCentre");
        const QRectF screen = primaryScreen.availableGeometry;
        // The allowed centres on the primary screen: x 65…1375, y 46…829.
        QTest::newRow("neutral") << CursorMode::neutral << QPointF(665, 446) << QPointF(700, 446)
                                 << screen << false << QPointF();
        QTest::newRow("attract at 200") << CursorMode::attract << QPointF(665, 446)
                                        << QPointF(865, 446) << screen << true << QPointF(810, 446);
        QTest::newRow("attract at 201") << CursorMode::attract << QPointF(665, 446)
                                        << QPointF(866, 446) << screen << false << QPointF();
        QTest::newRow("attract at 55") << CursorMode::attract << QPointF(665, 446)
                                       << QPointF(665, 501) << screen << false << QPointF();
        QTest::newRow("attract is clamped to the screen")
            << CursorMode::attract << QPointF(1300, 446) << QPointF(1439, 446) << screen << true
            << QPointF(1375, 446);
        QTest::newRow("pointer on the centre") << CursorMode::chipkoo << QPointF(665, 446)
                                               << QPointF(665, 446) << screen << false << QPointF();
        QTest::newRow("chipkoo stops 28 short")
            << CursorMode::chipkoo << QPointF(665, 446) << QPointF(665, 846) << screen << true
            << QPointF(665, 818);
        QTest::newRow("push at 119 flees to 120")
            << CursorMode::push << QPointF(665, 446) << QPointF(784, 446) << screen << true
            << QPointF(664, 446);
        QTest::newRow("push at 120 does nothing")
            << CursorMode::push << QPointF(665, 446) << QPointF(785, 446) << screen << false
            << QPointF();
        // Against the left edge, pushed almost horizontally: slide to the roomier side.
        QTest::newRow("push at the left edge, more room below")
            << CursorMode::push << QPointF(65, 446) << QPointF(165, 447) << screen << true
            << QPointF(65, 447 - std::sqrt(120.0 * 120 - 100 * 100));
        QTest::newRow("push at the left edge, more room above")
            << CursorMode::push << QPointF(65, 400) << QPointF(165, 401) << screen << true
            << QPointF(65, 401 + std::sqrt(120.0 * 120 - 100 * 100));
        QTest::newRow("push at the left edge, clearly downward")
            << CursorMode::push << QPointF(65, 400) << QPointF(135, 460) << screen << true
            << QPointF(65, 460 - std::sqrt(120.0 * 120 - 70 * 70));
        QTest::newRow("push at the bottom edge slides sideways")
            << CursorMode::push << QPointF(700, 46) << QPointF(701, 146) << screen << true
            << QPointF(701 + std::sqrt(120.0 * 120 - 100 * 100), 46);
        // Peeking over the left edge with the pointer on a screen beyond it: no point of the
        // range is at bubble distance; the pet stays level with the pointer.
        QTest::newRow("push slide out of reach stays finite")
            << CursorMode::push << QPointF(-40, 420) << QPointF(-100, 400) << screen << true
            << QPointF(65, 400);
    }
    void target() {
        QFETCH(CursorMode, mode);
        QFETCH(QPointF, centre);
        QFETCH(QPointF, cursor);
        QFETCH(QRectF, bounds);
        QFETCH(bool, has);
        QFETCH(QPointF, targetCentre);
        const QSizeF size(130, 92);
        const auto t = CursorMotion::target(mode, centre - QPointF(65, 46), size, cursor, bounds,
                                            CursorMotion::Config{});
        QCOMPARE(t.has_value(), has);
        if (!has)
            return;
        const QPointF got = *t + QPointF(65, 46);
        QVERIFY2(length(got - targetCentre) < 1e-9,
                 qPrintable(QStringLiteral("%1, %2").arg(got.x()).arg(got.y())));
    }

    void attractComesToRestBesideThePointer() {
        Pet pet;
        pet.state.setCursorMode(CursorMode::attract);
        pet.pointAt(QPointF(120, 90)); // 150 away
        const QPointF pointer = pet.fake.pointer.where;
        pet.scheduler.advance(5);
        // The spring overshoots a little, and closer than the gap nothing pulls any more.
        const double rest = length(pointer - pet.centre());
        QVERIFY2(rest > 40 && rest <= 55, qPrintable(QString::number(rest)));
        QVERIFY(!pet.reactor->running());
        QCOMPARE(pet.scheduler.pendingCount(), 0);
        QVERIFY(pet.activeMoves > 0);
    }

    void aTargetWithinAPixelIsNotChased_data() {
        QTest::addColumn<double>("distance");
        QTest::addColumn<bool>("moves");
        // Points from the pet's centre to the pointer; attract stops 55 short.
        QTest::newRow("0.3 short of the target") << 55.3 << false;
        QTest::newRow("0.52 short: no visible step ever comes") << 55.52 << false;
        QTest::newRow("3 short") << 58.0 << true;
    }
    void aTargetWithinAPixelIsNotChased() {
        QFETCH(double, distance);
        QFETCH(bool, moves);
        Pet pet;
        pet.state.setCursorMode(CursorMode::attract);
        pet.pointAt(QPointF(distance, 0));
        pet.scheduler.advance(3);
        // Moves under half a pixel are not made, and the steps stop all the same.
        QCOMPARE(pet.window.moves > 0, moves);
        QVERIFY(!pet.reactor->running());
        QCOMPARE(pet.scheduler.pendingCount(), 0);
    }

    void pushFleesAlongTheLeftEdge() {
        Pet pet;
        pet.window.rect.moveTopLeft(QPointF(0, 400));
        pet.state.setCursorMode(CursorMode::push);
        pet.pointAt(QPointF(100, 1));
        const QPointF pointer = pet.fake.pointer.where;
        pet.scheduler.advance(5);
        QCOMPARE(pet.window.rect.x(), 0.0);
        QVERIFY(pet.centre().y() < pointer.y()); // more room below
        const double rest = length(pointer - pet.centre());
        QVERIFY2(rest >= 120 && rest < 135, qPrintable(QString::number(rest)));
        QCOMPARE(pet.scheduler.pendingCount(), 0);
    }

    void chipkooFollowsThePointerToTheSecondScreen() {
        Pet pet;
        pet.state.setCursorMode(CursorMode::chipkoo);
        const QList<QPointF> path = {QPointF(1430, 500), QPointF(2500, 300), QPointF(3359, 839),
                                     QPointF(3000, -199)};
        for (const QPointF point : path) {
            pet.fake.pointer.moveTo(point);
            for (int i = 0; i < 300; ++i) {
                pet.scheduler.advance(1.0 / 60);
                // Never outside the available area of the pointer's screen, even on the
                // first step after the pointer changed screens.
                const QRectF area = point.x() < 1440 ? primaryScreen.availableGeometry
                                                     : secondScreen.availableGeometry;
                QVERIFY2(area.contains(pet.window.rect), qPrintable(QStringLiteral("%1, %2")
                                                                        .arg(pet.window.rect.x())
                                                                        .arg(pet.window.rect.y())));
            }
        }
        const QPointF last = path.last();
        const QPointF rest(std::clamp(last.x() - 65, 1440.0, 3360.0 - 130),
                           std::clamp(last.y(), -200.0, 840.0 - 92));
        QVERIFY(length(pet.window.rect.topLeft() - rest) < 30);
        QCOMPARE(pet.scheduler.pendingCount(), 0);
    }

    void stallIntegratesOneThirtiethOfASecond() {
        Pet pet;
        pet.state.setCursorMode(CursorMode::attract);
        pet.pointAt(QPointF(150, 0)); // the target is 95 logical pixels to the right
        pet.scheduler.stalled = 0.5;
        pet.scheduler.advance(1.0 / 60);
        const CursorMotion::Config cfg;
        QCOMPARE(pet.window.rect.x() - 600, cfg.damping * (1.0 / 30) * cfg.stiffness * 95);
    }

    void speedLimit() {
        Pet pet;
        pet.window.rect.moveTopLeft(QPointF(20, 20));
        pet.state.setCursorMode(CursorMode::chipkoo);
        pet.fake.pointer.moveTo(QPointF(1400, 850));
        double fastest = 0;
        QPointF before = pet.window.rect.topLeft();
        for (int i = 0; i < 600; ++i) {
            pet.scheduler.advance(1.0 / 60);
            fastest = std::max(fastest, length(pet.window.rect.topLeft() - before) * 60);
            before = pet.window.rect.topLeft();
        }
        QVERIFY(fastest <= 1400 + 1e-6);
        QVERIFY(fastest > 1399); // the limit was reached, so it was what held the pet back
    }

    void modeSwitches() {
        Pet pet;
        pet.state.setCursorMode(CursorMode::attract);
        pet.pointAt(QPointF(180, 0));
        QCOMPARE(pet.state.gazeLean(), 1.0);
        pet.scheduler.advance(1.0 / 60);
        pet.state.setCursorMode(CursorMode::neutral);
        QCOMPARE(pet.state.gazeLean(), 0.0); // at once
        pet.scheduler.advance(1);
        QCOMPARE(pet.scheduler.pendingCount(), 0);
        // Back to attract with the pointer near: moves without a pointer event.
        const int moves = pet.window.moves;
        pet.state.setCursorMode(CursorMode::attract);
        pet.scheduler.advance(0.1);
        QVERIFY(pet.window.moves > moves);
    }

    void dragStopsTheSteps() {
        Pet pet;
        pet.state.setCursorMode(CursorMode::attract);
        pet.pointAt(QPointF(150, 0));
        pet.scheduler.advance(0.05);
        const int moves = pet.window.moves;
        pet.enabled = false; // a drag began
        pet.scheduler.advance(1.0 / 60);
        QCOMPARE(pet.state.gazeLean(), 0.0);
        QCOMPARE(pet.window.moves, moves);
        QCOMPARE(pet.scheduler.pendingCount(), 0);
        // The controller wakes the reactor when the drag ends.
        pet.enabled = true;
        pet.reactor->ensureRunning();
        pet.scheduler.advance(0.1);
        QVERIFY(pet.window.moves > moves);
    }

    void aLostPointerIsNeitherWatchedNorChased_data() {
        QTest::addColumn<CursorMode>("mode");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<bool>("stillLooking");
        QTest::newRow("neutral") << CursorMode::neutral << QPointF(100, 0) << false;
        QTest::newRow("attract") << CursorMode::attract << QPointF(150, 0) << true;
        QTest::newRow("push") << CursorMode::push << QPointF(100, 0) << true;
        QTest::newRow("chipkoo") << CursorMode::chipkoo << QPointF(200, 0) << true;
    }
    void aLostPointerIsNeitherWatchedNorChased() {
        QFETCH(CursorMode, mode);
        QFETCH(QPointF, offset);
        QFETCH(bool, stillLooking);
        Pet pet;
        pet.state.setCursorMode(mode);
        pet.pointAt(offset);
        pet.scheduler.advance(0.05);
        QVERIFY(pet.state.gazeLean() != 0);
        // Out of sight: the pet looks ahead at once and moves no more toward or away from
        // where the pointer was; the steps stop.
        pet.fake.pointer.lose();
        QCOMPARE(pet.state.gazeLean(), 0.0);
        const int moves = pet.window.moves;
        pet.scheduler.advance(2);
        QCOMPARE(pet.window.moves, moves);
        QVERIFY(!pet.reactor->running());
        QCOMPARE(pet.scheduler.pendingCount(), 0);
        // A chase keeps an eye out for the pointer's return; a neutral pet costs nothing.
        QCOMPARE(pet.fake.pointer.silenceChecks, stillLooking);
        // Seen again: the reaction takes up where it was.
        pet.pointAt(offset);
        QVERIFY(pet.state.gazeLean() != 0);
        pet.scheduler.advance(0.1);
        QCOMPARE(pet.window.moves > moves, mode != CursorMode::neutral);
    }

    void aPointerOutOfSightAtStartIsNotChased_data() {
        QTest::addColumn<bool>("fresh");
        QTest::newRow("seen") << true;
        QTest::newRow("out of sight, last seen beside the pet") << false;
    }
    void aPointerOutOfSightAtStartIsNotChased() {
        QFETCH(bool, fresh);
        FakePlatform fake;
        FakePetBody state;
        ManualScheduler scheduler;
        FakePetWindow window;
        window.rect.moveTopLeft(QPointF(600, 400));
        fake.pointer.where = window.rect.center() + QPointF(150, 0);
        fake.pointer.fresh = fresh;
        CursorReactor reactor(
            window, state, [] { return true; }, scheduler, fake.pointer, fake.screens);
        reactor.start();
        state.setCursorMode(CursorMode::attract);
        scheduler.advance(1);
        QCOMPARE(window.moves > 0, fresh);
    }

    void monitorLivesWithTheReactorAndPacesItsReportsByMode() {
        Pet pet;
        QVERIFY(pet.fake.pointer.monitoring);
        // A gaze is content with a few reports a second; every chase asks for more.
        QCOMPARE(pet.fake.pointer.reportInterval, 0.1);
        for (CursorMode mode : {CursorMode::attract, CursorMode::push, CursorMode::chipkoo}) {
            pet.state.setCursorMode(mode);
            QCOMPARE(pet.fake.pointer.reportInterval, 1.0 / 30);
        }
        pet.state.setCursorMode(CursorMode::neutral);
        QCOMPARE(pet.fake.pointer.reportInterval, 0.1);
        pet.reactor.reset();
        QVERIFY(!pet.fake.pointer.monitoring);
    }

    void asksForSilenceChecksOnlyWhileThePointerMatters() {
        // A warp sends no motion: while the pet leans toward the pointer or chases it, a
        // pointer that left unseen must still be found; a neutral pet looking ahead costs none.
        Pet pet;
        QVERIFY(!pet.fake.pointer.silenceChecks);
        pet.pointAt(QPointF(100, 0));
        QVERIFY(pet.fake.pointer.silenceChecks);
        pet.pointAt(QPointF(400, 0));
        QVERIFY(!pet.fake.pointer.silenceChecks);
        pet.state.setCursorMode(CursorMode::attract);
        QVERIFY(pet.fake.pointer.silenceChecks);
        pet.state.setCursorMode(CursorMode::neutral);
        QVERIFY(!pet.fake.pointer.silenceChecks);
    }
};

QTEST_GUILESS_MAIN(TestCursorReactor)
#include "tst_cursorreactor.moc"
