// SPDX-License-Identifier: MIT
#include "../characters/petfixtures.h"
#include "characters/characters.h"
#include "pet/moodsampler.h"
#include "pet/petstate.h"
#include "pet/sprites.h"
#include "platform/fake/fakeplatform.h"
#include "platform/standardfolders.h"

#include <QTemporaryDir>
#include <QTest>

using namespace PetFixtures;

namespace {
const RunningApplication plainApp{QStringLiteral("org.example.notes"), QStringLiteral("Notes"), 1};
const RunningApplication codingApp{QStringLiteral("com.microsoft.vscode"), QStringLiteral("Code"),
                                   2};
const RunningApplication vibingApp{QStringLiteral("com.spotify.client"), QStringLiteral("Spotify"),
                                   3};

// A pet that drives itself: the state and its mood sampler.
struct Pet {
    Pet(const QString& character, FakePlatform& fake, Characters& characters, Sprites& sprites)
        : state(character, true, fake.scheduler, fake.random, characters, sprites)
        , sampler(state, fake.scheduler, fake.workspace, fake.idle, fake.browserTabs) {}
    PetState state;
    MoodSampler sampler;
};
} // namespace

class TestPetAnimation : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_resources;
    FakePlatform m_fake;
    Characters m_characters{m_fake.settings};
    Sprites m_sprites{m_characters, m_fake.scheduler};

    std::unique_ptr<Pet> makePet(const QString& character) {
        return std::make_unique<Pet>(character, m_fake, m_characters, m_sprites);
    }

    static QString userDir(const QString& id) {
        return StandardFolders::appDataDir() + QStringLiteral("/Characters/") + id;
    }
    static QColor shown(PetState& state) { return state.animator().frame().pixelColor(0, 0); }

private Q_SLOTS:
    void initTestCase() {
        qputenv("TAMSEL_RESOURCES", m_resources.path().toUtf8());
        QVERIFY(writeCharacter(
            m_resources.filePath(QStringLiteral("Characters/cat")),
            {{QStringLiteral("neutral"), Qt::white}, {QStringLiteral("coding"), Qt::blue}}));
        QVERIFY(writeCharacter(userDir(QStringLiteral("blinky")),
                               {{QStringLiteral("neutral"), Qt::gray},
                                {QStringLiteral("blink"), Qt::black},
                                {QStringLiteral("coding"), Qt::blue},
                                {QStringLiteral("coding-blink"), Qt::darkBlue},
                                {QStringLiteral("vibing"), Qt::green},
                                {QStringLiteral("vibing-blink"), Qt::darkGreen},
                                {QStringLiteral("idle"), Qt::red},
                                {QStringLiteral("idle-blink"), Qt::darkRed}}));
        // A general blink image but no blink frame for coding: an app switch swaps, no perk.
        QVERIFY(writeCharacter(userDir(QStringLiteral("swapper")),
                               {{QStringLiteral("neutral"), Qt::gray},
                                {QStringLiteral("blink"), Qt::black},
                                {QStringLiteral("coding"), Qt::blue},
                                {QStringLiteral("idle"), Qt::red}}));
        QVERIFY(writeCharacter(userDir(QStringLiteral("noblink")),
                               {{QStringLiteral("neutral"), Qt::gray},
                                {QStringLiteral("coding"), Qt::blue},
                                {QStringLiteral("idle"), Qt::red}}));
        QVERIFY(writeCharacter(userDir(QStringLiteral("plain")),
                               {{QStringLiteral("neutral"), Qt::gray}}));
        QVERIFY(writeCharacter(
            userDir(QStringLiteral("patter")),
            {{QStringLiteral("neutral"), Qt::gray}, {QStringLiteral("pat"), Qt::magenta}}));
        QVERIFY(writePackage(Characters::codexPetsRoots().constFirst() + QStringLiteral("/pkg"),
                             QStringLiteral("pkg")));
    }

    void init() {
        m_fake.workspace.front = plainApp;
        m_fake.idle.idleSeconds = 0;
        m_fake.random.fractions.clear();
    }

    void moodClipAndItsFallbacks_data() {
        QTest::addColumn<QString>("character");
        QTest::addColumn<RunningApplication>("app");
        QTest::addColumn<QString>("clip");
        QTest::newRow("own mood pose") << "blinky" << codingApp << "blinky:coding";
        QTest::newRow("no mood pose: own neutral") << "plain" << codingApp << "plain:neutral";
        QTest::newRow("unknown character: the kitten") << "ghost" << codingApp << "cat:coding";
        QTest::newRow("package: its atlas row") << "codex:pkg" << codingApp << "pkg:running";
        QTest::newRow("package at rest") << "codex:pkg" << plainApp << "pkg:idle";
    }
    void moodClipAndItsFallbacks() {
        QFETCH(QString, character);
        QFETCH(RunningApplication, app);
        QFETCH(QString, clip);
        m_fake.workspace.front = app;
        const auto owned = makePet(character);
        PetState& state = owned->state;
        owned->sampler.start();
        QCOMPARE(state.animator().current(), clip);
    }

    void blinkLoop_data() {
        QTest::addColumn<RunningApplication>("app");
        QTest::addColumn<double>("idleSeconds");
        QTest::addColumn<QColor>("closed");
        QTest::addColumn<QColor>("open");
        QTest::newRow("neutral uses blink.png")
            << plainApp << 0.0 << QColor(Qt::black) << QColor(Qt::gray);
        QTest::newRow("coding uses coding-blink.png")
            << codingApp << 0.0 << QColor(Qt::darkBlue) << QColor(Qt::blue);
        QTest::newRow("never while vibing") << vibingApp << 0.0 << QColor() << QColor(Qt::green);
        QTest::newRow("never while napping") << plainApp << 500.0 << QColor() << QColor(Qt::red);
    }
    void blinkLoop() {
        QFETCH(RunningApplication, app);
        QFETCH(double, idleSeconds);
        QFETCH(QColor, closed);
        QFETCH(QColor, open);
        m_fake.workspace.front = app;
        m_fake.idle.idleSeconds = idleSeconds;
        m_fake.random.fractions = {1.0, 0.0}; // blinks due at 6.5 s, then 3 s later
        const auto owned = makePet(QStringLiteral("blinky"));
        PetState& state = owned->state;
        owned->sampler.start();
        m_fake.scheduler.advance(6.49);
        QCOMPARE(shown(state), open); // napping since the 5 s sample
        for (const double step : {0.01, 3.0 - 0.125}) {
            m_fake.scheduler.advance(step);
            if (closed.isValid()) {
                QCOMPARE(state.animator().current(), QStringLiteral("blink"));
                QCOMPARE(shown(state), closed);
            } else {
                QVERIFY(state.animator().current() != QStringLiteral("blink"));
            }
            m_fake.scheduler.advance(0.125);
            QCOMPARE(shown(state), open);
        }
    }

    void moodChange_data() {
        QTest::addColumn<QString>("character");
        QTest::addColumn<bool>("toIdle");
        QTest::addColumn<bool>("swaps");
        QTest::addColumn<QString>("clip");
        QTest::newRow("blink image: swap") << "swapper" << false << true << "swapper:coding";
        QTest::newRow("no blink image: straight")
            << "noblink" << false << false << "noblink:coding";
        QTest::newRow("falling asleep: straight") << "swapper" << true << false << "swapper:idle";
        QTest::newRow("package: straight") << "codex:pkg" << false << false << "pkg:running";
    }
    void moodChange() {
        QFETCH(QString, character);
        QFETCH(bool, toIdle);
        QFETCH(bool, swaps);
        QFETCH(QString, clip);
        const auto owned = makePet(character);
        PetState& state = owned->state;
        owned->sampler.start();
        if (toIdle) {
            m_fake.idle.idleSeconds = 500;
            m_fake.scheduler.advance(MoodSampler::tickInterval);
        } else {
            m_fake.workspace.activate(codingApp);
        }
        if (swaps) {
            QCOMPARE(state.animator().current(), QStringLiteral("swap"));
            QCOMPARE(shown(state), QColor(Qt::black)); // the general blink image
            m_fake.scheduler.advance(1.0 / 9);
            QCOMPARE(shown(state), QColor(Qt::blue));
            m_fake.scheduler.advance(1.0 / 9); // the swap ends on the new mood's clip
        }
        QCOMPARE(state.animator().current(), clip);
    }

    void packageNeverBlinksPerksOrSettles() {
        m_fake.workspace.front = codingApp;
        const auto owned = makePet(QStringLiteral("codex:pkg"));
        PetState& state = owned->state;
        owned->sampler.start();
        m_fake.workspace.activate(vibingApp);
        m_fake.workspace.activate(codingApp); // perks
        state.settle();
        m_fake.scheduler.advance(30);
        QCOMPARE(state.animator().current(), QStringLiteral("pkg:running"));
    }

    void perkAndSettleCloseTheEyes_data() {
        QTest::addColumn<bool>("perk");
        QTest::newRow("perk") << true;
        QTest::newRow("settle") << false;
    }
    void perkAndSettleCloseTheEyes() {
        QFETCH(bool, perk);
        const auto owned = makePet(QStringLiteral("blinky"));
        PetState& state = owned->state;
        owned->sampler.start();
        if (perk)
            m_fake.workspace.activate(plainApp); // same mood: only the perk
        else
            state.settle();
        QCOMPARE(state.animator().current(),
                 perk ? QStringLiteral("perk") : QStringLiteral("settle"));
        QCOMPARE(shown(state), QColor(Qt::black));
        m_fake.scheduler.advance(perk ? 1.0 / 11 : 1.0 / 9);
        QCOMPARE(shown(state), QColor(Qt::gray));
    }

    void patClipForThePurrThenTheMoodClip() {
        const auto owned = makePet(QStringLiteral("patter"));
        PetState& state = owned->state;
        owned->sampler.start();
        state.pat();
        QCOMPARE(state.animator().current(), QStringLiteral("patter:pat"));
        QCOMPARE(shown(state), QColor(Qt::magenta));
        m_fake.scheduler.advance(1.29);
        QCOMPARE(state.animator().current(), QStringLiteral("patter:pat"));
        m_fake.scheduler.advance(0.01);
        QCOMPARE(state.animator().current(), QStringLiteral("patter:neutral"));
    }

    void characterChangeReloadsThePet() {
        const auto owned = makePet(QStringLiteral("plain"));
        PetState& state = owned->state;
        connect(&m_characters, &Characters::quibCharacterChanged, &state,
                &PetState::refreshCharacter);
        owned->sampler.start();
        state.pat();
        m_characters.setCurrent(QStringLiteral("blinky"));
        QCOMPARE(state.character(), QStringLiteral("blinky"));
        QCOMPARE(state.behavior(), PetState::Behavior::sit);
        QCOMPARE(state.animator().current(), QStringLiteral("blinky:neutral"));
        QCOMPARE(m_fake.settings.value(Characters::key).toString(), QStringLiteral("blinky"));
    }
};

QTEST_MAIN(TestPetAnimation)
#include "tst_petanimation.moc"
