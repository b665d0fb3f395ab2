// SPDX-License-Identifier: MIT
#include "fakeapp.h"
#include "platform/pointstring.h"
#include "testbackend.h"

#include <QNetworkAccessManager>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTest>

class TestAppController : public QObject {
    Q_OBJECT

private:
    struct Fixture : FakeApp {
        explicit Fixture(const QList<ScreenInfo>& screens = {}) {
            if (!screens.isEmpty())
                fake.screens.list = screens;
        }
    };

    static ScreenInfo screen(QRectF frame, QRectF visible) {
        return ScreenInfo{QStringLiteral("s"), frame, visible};
    }

private Q_SLOTS:
    void firstPlacement_data() {
        QTest::addColumn<QVariant>("saved");
        QTest::addColumn<QPointF>("origin");
        // Available area x 0…1440, y 0…875.
        QTest::newRow("first launch: top-right corner") << QVariant() << QPointF(1290, 775);
        QTest::newRow("saved origin on screen")
            << QVariant(QStringLiteral("{100, 200}")) << QPointF(100, 200);
        QTest::newRow("saved origin off every screen")
            << QVariant(QStringLiteral("{5000, 5000}")) << QPointF(1290, 775);
        QTest::newRow("unparsable reads as zero")
            << QVariant(QStringLiteral("garbage")) << QPointF(0, 0);
        // The centre must be inside: the maximum edges are outside.
        QTest::newRow("centre on the right edge")
            << QVariant(QStringLiteral("{1375, 100}")) << QPointF(1290, 775);
        QTest::newRow("centre on the left edge")
            << QVariant(QStringLiteral("{-65, 100}")) << QPointF(-65, 100);
    }
    void firstPlacement() {
        QFETCH(QVariant, saved);
        QFETCH(QPointF, origin);
        Fixture f;
        if (saved.isValid())
            f.fake.settings.setValue(QStringLiteral("tamsel.petOrigin"), saved);
        QVERIFY(f.make().start());
        QCOMPARE(f.window->geometry().topLeft(), origin);
        QVERIFY(f.window->isVisible());
    }

    void noMainScreenLeavesThePanelWhereItIs() {
        Fixture f;
        f.fake.screens.list.clear();
        f.make().start();
        QCOMPARE(f.window->geometry().topLeft(), QPointF(0, 0));
        QCOMPARE(f.window->moves, 0);
    }

    void screenChangeRescuesAStrandedPanelWithoutSaving() {
        // A second monitor to the right, unplugged while the pet sits on it.
        Fixture f({screen({0, 0, 1440, 900}, {0, 0, 1440, 875}),
                   screen({1440, 100, 1280, 1024}, {1440, 100, 1280, 1024})});
        f.fake.settings.setValue(QStringLiteral("tamsel.petOrigin"), QStringLiteral("{2000, 500}"));
        f.make().start();
        QCOMPARE(f.window->geometry().topLeft(), QPointF(2000, 500));
        f.fake.screens.set({screen({0, 0, 1440, 900}, {0, 0, 1440, 875})});
        QCOMPARE(f.window->geometry().topLeft(), QPointF(1290, 775));
        QCOMPARE(f.fake.settings.value(QStringLiteral("tamsel.petOrigin")).toString(),
                 QStringLiteral("{2000, 500}"));
        // A change that leaves the panel visible does not move it.
        const int moves = f.window->moves;
        f.fake.screens.set({screen({0, 0, 1440, 900}, {0, 0, 1440, 860})});
        QCOMPARE(f.window->moves, moves);
    }

    void dragKeepsTheGrabOffsetAndSavesTheEnd() {
        Fixture f;
        f.fake.settings.setValue(QStringLiteral("tamsel.petOrigin"), QStringLiteral("{100, 100}"));
        AppController& d = f.make();
        d.start();
        // Pointer 10 right of and 20 above the origin.
        f.fake.pointer.where = QPointF(110, 120);
        d.placement()->drag(QSizeF(0, 0));
        QVERIFY(d.placement()->dragging());
        QCOMPARE(f.window->geometry().topLeft(), QPointF(100, 100));
        f.fake.pointer.where = QPointF(400, 50);
        d.placement()->drag(QSizeF(999, -999)); // the view's translation does not matter
        QCOMPARE(f.window->geometry().topLeft(), QPointF(390, 30));
        f.fake.pointer.where = QPointF(410.5, 60.25);
        d.placement()->drag(QSizeF());
        d.placement()->endDrag();
        QVERIFY(!d.placement()->dragging());
        QCOMPARE(f.fake.settings.value(QStringLiteral("tamsel.petOrigin")).toString(),
                 QStringLiteral("{400.5, 40.25}"));
        // The next drag takes a new offset.
        f.fake.pointer.where = QPointF(400.5, 40.25);
        d.placement()->drag(QSizeF());
        f.fake.pointer.where = QPointF(500, 500);
        d.placement()->drag(QSizeF());
        QCOMPARE(f.window->geometry().topLeft(), QPointF(500, 500));
    }

    void hidingTwiceLeavesThePetVisibleInPlace() {
        Fixture f;
        AppController& d = f.make();
        d.start();
        const QPointF before = f.window->geometry().topLeft();
        d.toggleHidden();
        QVERIFY(!f.window->isVisible());
        QVERIFY(d.state().isHidden());
        d.toggleHidden();
        d.toggleHidden();
        d.toggleHidden();
        QVERIFY(f.window->isVisible());
        QVERIFY(!d.state().isHidden());
        QCOMPARE(f.window->geometry().topLeft(), before);
    }

    void fullscreenOverThePetHidesIt_data() {
        QTest::addColumn<QRectF>("fullscreen");
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<bool>("hidden");
        // The pet starts in the top-right corner of the 1440 × 900 primary screen.
        const QRectF main(0, 0, 1440, 900);
        const QRectF right(1440, 0, 1920, 1080);
        QTest::newRow("on its monitor") << main << QVariant() << true;
        QTest::newRow("on the other monitor") << right << QVariant() << false;
        QTest::newRow("switched off") << main << QVariant(false) << false;
        QTest::newRow("switched off as text") << main << QVariant(QStringLiteral("false")) << false;
        QTest::newRow("unreadable keeps the default")
            << main << QVariant(QStringLiteral("maybe")) << true;
    }
    void fullscreenOverThePetHidesIt() {
        QFETCH(QRectF, fullscreen);
        QFETCH(QVariant, setting);
        QFETCH(bool, hidden);
        Fixture f;
        f.fake.screens.list << screen(QRectF(1440, 0, 1920, 1080), QRectF(1440, 0, 1920, 1080));
        if (setting.isValid())
            f.fake.settings.setValue(QStringLiteral("tamsel.hideInFullscreen"), setting);
        AppController& d = f.make();
        d.start();
        const QPointF before = f.window->geometry().topLeft();
        f.fake.fullscreen.set(fullscreen);
        QCOMPARE(f.window->isVisible(), !hidden);
        QCOMPARE(d.outOfTheWay(), hidden);
        // It comes back where it was.
        f.fake.fullscreen.set(std::nullopt);
        QVERIFY(f.window->isVisible());
        QCOMPARE(f.window->geometry().topLeft(), before);
    }

    void outOfTheWayNeitherMovesNorOverridesTheUser() {
        Fixture f;
        f.fake.settings.setValue(QStringLiteral("quib.keepRoaming"), true);
        f.fake.settings.setValue(QStringLiteral("quib.me.cursorMode"), QStringLiteral("attract"));
        AppController& d = f.make();
        d.start();
        const QPointF before = f.window->geometry().topLeft();
        f.fake.fullscreen.set(QRectF(0, 0, 1440, 900));
        QVERIFY(d.roamer()->calmMode());
        // A pointer within reach pulls a visible pet; a hidden one stays put.
        f.fake.pointer.moveTo(f.window->geometry().center() - QPointF(150, 0));
        f.fake.scheduler.advance(2);
        QCOMPARE(f.window->geometry().topLeft(), before);
        // Hidden by the user meanwhile: the end of the fullscreen leaves it hidden.
        d.toggleHidden();
        f.fake.fullscreen.set(std::nullopt);
        QVERIFY(!f.window->isVisible());
        QVERIFY(!d.roamer()->calmMode());
        d.toggleHidden();
        QVERIFY(f.window->isVisible());
    }

    void clickThroughFollowsItsSetting() {
        Fixture f;
        AppController& d = f.make();
        d.start();
        QVERIFY(!f.window->clickThrough);
        d.setClickThrough(true);
        QVERIFY(f.window->clickThrough);
        QCOMPARE(f.fake.settings.value(QStringLiteral("tamsel.clickThrough")), QVariant(true));

        Fixture again;
        again.fake.settings.setValue(QStringLiteral("tamsel.clickThrough"), QStringLiteral("true"));
        again.make().start();
        QVERIFY(again.window->clickThrough);
    }

    void secondCopyStopsBeforeBuildingAnything() {
        Fixture f;
        QVERIFY(f.make().start());
        Fixture other;
        AppController second(
            other.fake.platform(), other.parts(), other.options, other.shellServices(),
            [&other](AppController& controller) {
                QTest::qFail("the second copy built a panel", __FILE__, __LINE__);
                return other.makePetStage(controller);
            },
            {}, f.dir.filePath(QStringLiteral("lock")));
        QVERIFY(!second.start());
        QCOMPARE(second.state().bubble(), QString());
        QVERIFY(!second.trayIcon());
    }

    void trayAndGreetingWaitForTheFirstFrame_data() {
        QTest::addColumn<QString>("then");
        QTest::addColumn<bool>("finishedAtStart");
        QTest::newRow("the frame is shown") << QStringLiteral("frame") << false;
        QTest::newRow("hidden before its frame") << QStringLiteral("hide") << false;
        // A desktop that never shows the window: the tray comes all the same.
        QTest::newRow("no frame comes") << QStringLiteral("wait") << false;
        // A fullscreen window covers the pet's place: no frame is coming.
        QTest::newRow("out of the way from the start") << QString() << true;
    }

    void trayAndGreetingWaitForTheFirstFrame() {
        QFETCH(QString, then);
        QFETCH(bool, finishedAtStart);
        Fixture f;
        if (finishedAtStart)
            f.fake.fullscreen.set(QRectF(0, 0, 1440, 900));
        std::function<void()> frameShown;
        AppController d(
            f.fake.platform(), f.parts(), f.options, f.shellServices(),
            [&f, &frameShown](AppController& controller) {
                PetStage stage = f.makePetStage(controller);
                stage.whenFirstFrameShown = [&frameShown](std::function<void()> call) {
                    frameShown = std::move(call);
                };
                return stage;
            },
            {}, f.dir.filePath(QStringLiteral("lock")));
        QSignalSpy finished(&d, &AppController::startFinished);
        const QString greeting = QStringLiteral("hi! i'm Quib \U0001F431");

        QVERIFY(d.start());
        QCOMPARE(finished.count(), finishedAtStart ? 1 : 0);
        QCOMPARE(d.trayIcon() != nullptr, finishedAtStart);
        QCOMPARE(d.state().bubble() == greeting, finishedAtStart);
        if (!finishedAtStart) {
            // The pet itself is there, in its mood, before the frame.
            QVERIFY(f.window->isVisible());
            QVERIFY(!d.state().animator().frame().isNull());
            if (then == QLatin1String("frame")) {
                frameShown();
            } else if (then == QLatin1String("wait")) {
                f.fake.scheduler.advance(2.9);
                QVERIFY(!d.trayIcon());
                f.fake.scheduler.advance(0.2);
            } else {
                d.toggleHidden();
            }
        }
        QVERIFY(d.trayIcon());
        QCOMPARE(d.state().bubble(), greeting);
        // A frame that comes after all changes nothing.
        if (frameShown)
            frameShown();
        QCOMPARE(finished.count(), 1);
    }

    void aRestingPetMakesNothingOfTheNetwork() {
        // No backend set up, nothing switched on: a minute at rest sends nothing, so Qt's
        // network objects (and the code behind them) are never made.
        Fixture f;
        QVERIFY(f.make().start());
        f.fake.scheduler.advance(60);
        QVERIFY(f.client.findChildren<QNetworkAccessManager*>().isEmpty());
    }

    void secondCopyRunsWhenAllowed() {
        Fixture f;
        QVERIFY(f.make().start());
        Fixture other;
        other.options.singleInstance = false;
        AppController second(
            other.fake.platform(), other.parts(), other.options, other.shellServices(),
            [&other](AppController& controller) { return other.makePetStage(controller); }, {},
            f.dir.filePath(QStringLiteral("lock")));
        QVERIFY(second.start());
        QVERIFY(other.window->isVisible());
    }

    void characterChangeReachesThePet() {
        // The pet wears what the registry it was given says, not some other registry's choice.
        Fixture f;
        AppController& d = f.make();
        d.start();
        QCOMPARE(d.state().character(), QStringLiteral("cat"));
        f.characters.setCurrent(QStringLiteral("bo"));
        QCOMPARE(d.state().character(), QStringLiteral("bo"));
    }

    void optionsFromTheEnvironment_data() {
        QTest::addColumn<QStringList>("set"); // NAME or NAME=VALUE
        QTest::addColumn<bool>("singleInstance");
        QTest::addColumn<bool>("fastRoaming");
        QTest::addColumn<bool>("fastNap");
        QTest::newRow("none") << QStringList() << true << false << false;
        QTest::newRow("present but empty counts")
            << QStringList{QStringLiteral("QUIB_INSTANCE"), QStringLiteral("QUIB_FAST"),
                           QStringLiteral("QUIB_NAP_FAST")}
            << false << true << true;
        QTest::newRow("any value counts, even 0")
            << QStringList{QStringLiteral("QUIB_NAP_FAST=0")} << true << false << true;
        QTest::newRow("names are exact")
            << QStringList{QStringLiteral("quib_fast=1"), QStringLiteral("QUIB_FASTER=1")} << true
            << false << false;
    }
    void optionsFromTheEnvironment() {
        QFETCH(QStringList, set);
        QFETCH(bool, singleInstance);
        QFETCH(bool, fastRoaming);
        QFETCH(bool, fastNap);
        QProcessEnvironment environment;
        for (const QString& entry : set)
            environment.insert(entry.section(QLatin1Char('='), 0, 0),
                               entry.section(QLatin1Char('='), 1));
        const AppOptions options = AppOptions::fromEnvironment(environment);
        QCOMPARE(options.singleInstance, singleInstance);
        QCOMPARE(options.fastRoaming, fastRoaming);
        QCOMPARE(options.fastNap, fastNap);
    }

    void fastNapShortensTheNap() {
        Fixture f;
        f.options.fastNap = true;
        QCOMPARE(f.make().moodSampler().idleThreshold(), MoodSampler::quickNapAfter);
        Fixture normal;
        QCOMPARE(normal.make().moodSampler().idleThreshold(), MoodSampler::napAfter);
    }

    // What perception and the check-ins have to say reaches the pet as a bubble that stays
    // 14 s for a nudge and 16 s for a check-in.
    void nudgesAndCheckInsBecomeBubbles() {
        TestBackend server;
        TestBackend::Response observed;
        observed.body = R"({"observation":{"observation":"Editing","shouldNudge":true,)"
                        R"("nudgeText":" Time to stretch? "}})";
        server.respond(observed, "/functions/v1/observe-screen");
        TestBackend::Response ritual;
        ritual.body = R"({"message":" Morning! "})";
        server.respond(ritual, "/functions/v1/ritual");
        Fixture f; // 9:00 in the morning
        f.backend.set(
            BackendSettings(server.baseUrl(), QStringLiteral("key"), QStringLiteral("s")));
        f.fake.settings.setValue(QStringLiteral("quib.perception.enabled"), true);
        QVERIFY(f.make().start());
        PetState& state = f.controller->state();

        const auto saysFor = [&](const QString& text, double seconds, auto* source,
                                 auto inFlightChanged) {
            QSignalSpy done(source, inFlightChanged);
            QVERIFY(done.wait(5000));
            QCOMPARE(state.bubble(), text);
            f.fake.scheduler.advance(seconds - 0.1);
            QCOMPARE(state.bubble(), text);
            f.fake.scheduler.advance(0.1);
            QCOMPARE(state.bubble(), QString());
        };
        f.fake.scheduler.advance(12);
        // The pet shows the picture being taken.
        QCOMPARE(state.lookPulse(), 1);
        saysFor(QStringLiteral("Time to stretch?"), 14, &f.controller->perception(),
                &ScreenPerception::inFlightChanged);
        f.controller->perception().setEnabled(false);
        f.controller->rituals().setEnabled(true);
        f.fake.scheduler.advance(25);
        saysFor(QStringLiteral("Morning!"), 16, &f.controller->rituals(),
                &Rituals::inFlightChanged);
        // Both stay readable in the panel after their bubbles went, newest first.
        QStringList said;
        for (const SaidLog::Line& line : f.controller->said().lines())
            said << line.text;
        QCOMPARE(said,
                 (QStringList{QStringLiteral("Morning!"), QStringLiteral("Time to stretch?")}));
    }

    void pointStringRoundTrips_data() {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QString>("text");
        QTest::newRow("integers") << QPointF(1770, 980) << QStringLiteral("{1770, 980}");
        QTest::newRow("fractions") << QPointF(0.1, -2.5) << QStringLiteral("{0.1, -2.5}");
        QTest::newRow("large") << QPointF(123456.789, 1e-7)
                               << QStringLiteral("{123456.789, 1e-07}");
    }
    void pointStringRoundTrips() {
        QFETCH(QPointF, point);
        QFETCH(QString, text);
        QCOMPARE(PointString::fromPoint(point), text);
        const QPointF back = PointString::toPoint(text);
        QCOMPARE(back.x(), point.x());
        QCOMPARE(back.y(), point.y());
    }
};

QTEST_MAIN(TestAppController)
#include "tst_appcontroller.moc"
