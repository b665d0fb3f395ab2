// SPDX-License-Identifier: MIT
#include "fakepet.h"
#include "pet/moodsampler.h"
#include "pet/petstate.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

class TestMoodSampler : public QObject {
    Q_OBJECT

private:
    static RunningApplication app(const char* id, const char* name) {
        return RunningApplication{QString::fromLatin1(id), QString::fromLatin1(name), 1};
    }

private Q_SLOTS:
    void startTakesTheFrontMoodAndGreets() {
        FakePet pet(QStringLiteral("cat"), true);
        FakePlatform& fake = pet.fake;
        fake.workspace.front = app("code", "Code");
        PetState& state = pet.state;
        pet.sampler.start();
        QCOMPARE(state.mood(), Mood::coding);
        QCOMPARE(state.bubble(), QStringLiteral("hi! i'm Quib \U0001F431"));
        fake.scheduler.advance(4.49);
        QVERIFY(!state.bubble().isNull());
        fake.scheduler.advance(0.01);
        QVERIFY(state.bubble().isNull());
    }

    void heldGreetingComesOnceReleasedAndStarted_data() {
        QTest::addColumn<bool>("releasedBeforeTheFirstLook");
        QTest::newRow("released while the browser is read") << true;
        QTest::newRow("released after the first look") << false;
    }

    void heldGreetingComesOnceReleasedAndStarted() {
        QFETCH(bool, releasedBeforeTheFirstLook);
        FakePet pet(QStringLiteral("cat"), true);
        FakePlatform& fake = pet.fake;
        fake.browserTabs.holding = true;
        fake.browserTabs.addresses[QStringLiteral("firefox")] =
            QStringLiteral("https://meet.google.com/x");
        fake.workspace.front = app("firefox", "Firefox");
        PetState& state = pet.state;
        const QString greeting = QStringLiteral("hi! i'm Quib \U0001F431");
        QSignalSpy bubbles(&state, &PetState::bubbleChanged);

        pet.sampler.holdGreeting();
        pet.sampler.start();
        if (releasedBeforeTheFirstLook) {
            pet.sampler.releaseGreeting();
            QVERIFY(state.bubble().isNull());
            QVERIFY(fake.browserTabs.release());
        } else {
            QVERIFY(fake.browserTabs.release());
            QCOMPARE(state.mood(), Mood::meeting);
            QVERIFY(state.bubble().isNull());
            pet.sampler.releaseGreeting();
        }
        QCOMPARE(state.mood(), Mood::meeting);
        QCOMPARE(state.bubble(), greeting);
        // Greeted once, whatever comes after.
        pet.sampler.releaseGreeting();
        QCOMPARE(bubbles.count(), 1);
    }

    void activationAnnouncesAndPerks() {
        FakePet pet(QStringLiteral("cat"), true);
        FakePlatform& fake = pet.fake;
        fake.random.integers = {0, 1};
        PetState& state = pet.state;
        pet.sampler.start();
        QSignalSpy perks(&state, &PetState::perkPulseChanged);
        fake.workspace.activate(app("org.gnome.Terminal", "Terminal"));
        QCOMPARE(state.mood(), Mood::coding);
        QCOMPARE(state.bubble(), Moods::captions(Mood::coding).at(0));
        QCOMPARE(perks.count(), 1);
        // The same mood again: no bubble change, but still a perk.
        QSignalSpy bubbles(&state, &PetState::bubbleChanged);
        fake.workspace.activate(app("xterm", "XTerm"));
        QCOMPARE(bubbles.count(), 0);
        QCOMPARE(perks.count(), 2);
        // Hidden: the mood changes silently and does not perk.
        state.setHidden(true);
        fake.workspace.activate(app("gimp", "GIMP"));
        QCOMPARE(state.mood(), Mood::creating);
        QCOMPARE(bubbles.count(), 0);
        QCOMPARE(perks.count(), 2);
    }

    void browserActivationUsesTheForcedHost() {
        FakePet pet(QStringLiteral("cat"), true);
        FakePlatform& fake = pet.fake;
        fake.browserTabs.addresses[QStringLiteral("firefox")] =
            QStringLiteral("https://meet.google.com/x");
        PetState& state = pet.state;
        pet.sampler.start();
        fake.workspace.activate(app("firefox", "Firefox"));
        QCOMPARE(state.mood(), Mood::meeting);
        // Every five-second sample reuses the cached host; after 18 s it asks again.
        fake.browserTabs.addresses[QStringLiteral("firefox")] =
            QStringLiteral("https://github.com/");
        for (int sample = 1; sample <= 3; ++sample) {
            fake.scheduler.advance(5);
            QCOMPARE(state.mood(), Mood::meeting);
        }
        fake.scheduler.advance(5);
        QCOMPARE(state.mood(), Mood::coding);
    }

    void slowBrowserLookups() {
        FakePlatform fake;
        fake.browserTabs.holding = true;
        fake.browserTabs.addresses[QStringLiteral("firefox")] =
            QStringLiteral("https://meet.google.com/x");
        fake.workspace.front = app("firefox", "Firefox");
        Characters characters(fake.settings);
        Sprites sprites(characters, fake.scheduler);
        auto state = std::make_unique<PetState>(QStringLiteral("cat"), true, fake.scheduler,
                                                fake.random, characters, sprites);
        auto sampler = std::make_unique<MoodSampler>(*state, fake.scheduler, fake.workspace,
                                                     fake.idle, fake.browserTabs);
        QSignalSpy perks(state.get(), &PetState::perkPulseChanged);

        // The first sample waits for the browser; then the start goes on in its usual order.
        sampler->start();
        QCOMPARE(state->mood(), Mood::neutral);
        QVERIFY(state->bubble().isNull());
        QVERIFY(fake.browserTabs.release());
        QCOMPARE(state->mood(), Mood::meeting);
        QCOMPARE(state->bubble(), QStringLiteral("hi! i'm Quib \U0001F431"));

        // Ticks wait while the browser is being read instead of asking again.
        fake.scheduler.advance(20);
        QCOMPARE(fake.browserTabs.lookups, 2);
        fake.scheduler.advance(20);
        QCOMPARE(fake.browserTabs.lookups, 2);
        QVERIFY(fake.browserTabs.release());
        fake.scheduler.advance(20);
        QCOMPARE(fake.browserTabs.lookups, 3);
        QVERIFY(fake.browserTabs.release());

        // Another application comes to the front before the browser answered: the late answer
        // changes nothing, and only the newer activation perks.
        fake.browserTabs.addresses[QStringLiteral("firefox")] =
            QStringLiteral("https://youtube.com/");
        fake.workspace.activate(app("firefox", "Firefox"));
        fake.workspace.activate(app("code", "Code"));
        QCOMPARE(state->mood(), Mood::coding);
        QCOMPARE(perks.count(), 1);
        QVERIFY(fake.browserTabs.release());
        QCOMPARE(state->mood(), Mood::coding);
        QCOMPARE(perks.count(), 1);

        // A sampler gone before its lookup answers is left alone.
        fake.workspace.activate(app("firefox", "Firefox"));
        sampler.reset();
        state.reset();
        QVERIFY(fake.browserTabs.release());
        QVERIFY(!fake.browserTabs.release());
    }

    void quietSamplesSpeakOnlyOnNapAndWake() {
        FakePet pet(QStringLiteral("cat"), true, MoodSampler::quickNapAfter);
        FakePlatform& fake = pet.fake;
        fake.workspace.front = app("code", "Code");
        PetState& state = pet.state;
        QCOMPARE(pet.sampler.idleThreshold(), 7.0);
        pet.sampler.start();
        fake.scheduler.advance(5); // greeting gone
        QVERIFY(state.bubble().isNull());

        fake.idle.idleSeconds = 7;
        fake.scheduler.advance(5);
        QCOMPARE(state.mood(), Mood::idle);
        QVERIFY(Moods::captions(Mood::idle).contains(state.bubble()));

        fake.scheduler.advance(5);
        fake.idle.idleSeconds = 0.5;
        fake.scheduler.advance(5);
        QCOMPARE(state.mood(), Mood::coding);
        QVERIFY(Moods::captions(Mood::coding).contains(state.bubble()));
    }
};

QTEST_GUILESS_MAIN(TestMoodSampler)
#include "tst_moodsampler.moc"
