// SPDX-License-Identifier: MIT
#include "fakepet.h"
#include "pet/petstate.h"

#include <QSignalSpy>
#include <QTest>

class TestPetState : public QObject {
    Q_OBJECT

private:
    static RunningApplication app(const char* id, const char* name) {
        return RunningApplication{QString::fromLatin1(id), QString::fromLatin1(name), 1};
    }

private Q_SLOTS:
    void notSelfDrivenSamplesNothing() {
        FakePet pet(QStringLiteral("cat"), false);
        FakePlatform& fake = pet.fake;
        fake.workspace.front = app("code", "Code");
        PetState& state = pet.state;
        state.start();
        QCOMPARE(state.mood(), Mood::neutral);
        QVERIFY(state.bubble().isNull());
        // Only the blink loop runs: no sample timer, no greeting bubble timer.
        QCOMPARE(fake.scheduler.pendingCount(), 1);
        QVERIFY(fake.scheduler.nextDueIn() >= 3.0 && fake.scheduler.nextDueIn() <= 6.5);
    }

    void twoPatsHalfASecondApart() {
        FakePet pet(QStringLiteral("cat"), true);
        FakePlatform& fake = pet.fake;
        PetState& state = pet.state;
        state.pat();
        QCOMPARE(state.behavior(), PetState::Behavior::purr);
        QCOMPARE(state.patPulse(), 1);
        fake.scheduler.advance(0.5);
        state.pat();
        fake.scheduler.advance(0.8); // the first pat's 1.3 s is over
        QCOMPARE(state.behavior(), PetState::Behavior::purr);
        fake.scheduler.advance(0.5);
        QCOMPARE(state.behavior(), PetState::Behavior::sit);
        QCOMPARE(state.patPulse(), 2);
    }

    void patBubbleIsOneOfFive() {
        FakePet pet(QStringLiteral("cat"), true);
        FakePlatform& fake = pet.fake;
        fake.random.integers = {4};
        PetState& state = pet.state;
        state.pat();
        QCOMPARE(state.bubble(), QStringLiteral(":3"));
        fake.scheduler.advance(1.8);
        QVERIFY(state.bubble().isNull());
    }

    void newerBubbleKeepsItsOwnTime() {
        FakePet pet(QStringLiteral("cat"), true);
        FakePlatform& fake = pet.fake;
        PetState& state = pet.state;
        state.showBubble(QStringLiteral("first"), 4.5);
        fake.scheduler.advance(1);
        state.showBubble(QStringLiteral("second"), 2.0);
        fake.scheduler.advance(1.9);
        QCOMPARE(state.bubble(), QStringLiteral("second"));
        fake.scheduler.advance(0.1);
        QVERIFY(state.bubble().isNull());
        fake.scheduler.advance(5);
        QVERIFY(state.bubble().isNull());
    }

    void gaze_data() {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("x");
        QTest::addColumn<bool>("napping");
        QTest::addColumn<double>("expected");
        QTest::newRow("small jitter ignored") << 0.0 << 0.02 << false << 0.0;
        QTest::newRow("clamped") << 0.0 << 5.0 << false << 1.0;
        QTest::newRow("napping looks ahead") << 0.0 << -0.5 << true << 0.0;
        QTest::newRow("just over the threshold") << 0.0 << -0.031 << false << -0.031;
    }
    void gaze() {
        QFETCH(double, x);
        QFETCH(bool, napping);
        QFETCH(double, expected);
        FakePet pet(QStringLiteral("cat"), true, MoodSampler::quickNapAfter);
        FakePlatform& fake = pet.fake;
        fake.idle.idleSeconds = napping ? 100 : 0;
        PetState& state = pet.state;
        if (napping) {
            pet.sampler.start();
            fake.scheduler.advance(5);
            QCOMPARE(state.mood(), Mood::idle);
        }
        state.setGaze(x);
        QCOMPARE(state.gazeLean(), expected);
    }

    void gazeReturnsToZeroWhilePurring() {
        FakePet pet(QStringLiteral("cat"), true);
        PetState& state = pet.state;
        state.setGaze(0.8);
        state.pat();
        state.setGaze(0.8);
        QCOMPARE(state.gazeLean(), 0.0);
    }

    void clingEpochs() {
        FakePet pet(QStringLiteral("cat"), true);
        PetState& state = pet.state;
        QSignalSpy bubbles(&state, &PetState::bubbleChanged);
        state.enterChipkoo();
        state.enterChipkoo();
        QCOMPARE(state.cursorMode(), CursorMode::chipkoo);
        QCOMPARE(state.clingEpoch(), 1);
        QCOMPARE(bubbles.count(), 1);
        QCOMPARE(state.bubble(), QStringLiteral("hold tight! pat me to let go \U0001FAF6"));
        state.clearChipkoo(0); // a stale epoch does nothing
        QCOMPARE(state.cursorMode(), CursorMode::chipkoo);
        state.pat();
        QCOMPARE(state.cursorMode(), CursorMode::neutral);
        QCOMPARE(state.clingEpoch(), 2);
    }

    void perkDoesNothingWhileNapping() {
        FakePet pet(QStringLiteral("cat"), true, MoodSampler::quickNapAfter);
        FakePlatform& fake = pet.fake;
        fake.idle.idleSeconds = 100;
        PetState& state = pet.state;
        pet.sampler.start();
        fake.scheduler.advance(5);
        QCOMPARE(state.mood(), Mood::idle);
        fake.workspace.activate(app("code", "Code"));
        QCOMPARE(state.mood(), Mood::idle);
        QCOMPARE(state.perkPulse(), 0);
    }

    void peekShowsTheMoodLabel_data() {
        QTest::addColumn<QString>("front");
        QTest::addColumn<QString>("bubble");
        QTest::newRow("coding") << "code" << QStringLiteral("coding \U0001F4BB");
        QTest::newRow("meeting") << "zoom" << QStringLiteral("in a meeting \U0001F454");
        QTest::newRow("neutral") << "" << QStringLiteral("hanging out \U0001F431");
    }
    void peekShowsTheMoodLabel() {
        QFETCH(QString, front);
        QFETCH(QString, bubble);
        FakePet pet(QStringLiteral("cat"), true);
        FakePlatform& fake = pet.fake;
        if (!front.isEmpty())
            fake.workspace.front = RunningApplication{front, front, 1};
        PetState& state = pet.state;
        pet.sampler.start();
        state.peek();
        QCOMPARE(state.bubble(), bubble);
        fake.scheduler.advance(2);
        QVERIFY(state.bubble().isNull());
    }

    void cursorModeRawValues() {
        QCOMPARE(CursorModes::fromRawValue(QStringLiteral("attract")),
                 std::optional(CursorMode::attract));
        QCOMPARE(CursorModes::fromRawValue(QStringLiteral("Attract")), std::nullopt);
        QCOMPARE(CursorModes::rawValue(CursorMode::chipkoo), QStringLiteral("chipkoo"));
    }
};

QTEST_GUILESS_MAIN(TestPetState)
#include "tst_petstate.moc"
