// SPDX-License-Identifier: MIT
#include "../characters/petfixtures.h"
#include "characters/characters.h"
#include "characters/codexpetatlas.h"
#include "pet/sprites.h"
#include "platform/fake/manualscheduler.h"
#include "platform/fake/memorysettings.h"
#include "platform/standardfolders.h"

#include <QTemporaryDir>
#include <QTest>

using namespace PetFixtures;

// One registry and one sprite cache serve the whole test case: every test uses ids of its own. The
// kitten lives in a fixture resources folder; user characters in the test's own data folder.
class TestSprites : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_resources;
    MemorySettings m_settings;
    ManualScheduler m_scheduler;
    Characters m_characters{m_settings};
    Sprites m_sprites{m_characters, m_scheduler};

    QString catDir() const { return m_resources.filePath(QStringLiteral("Characters/cat")); }
    static QString userDir(const QString& id) {
        return StandardFolders::appDataDir() + QStringLiteral("/Characters/") + id;
    }
    static QColor colorOf(const std::optional<QImage>& image) {
        return image ? image->pixelColor(0, 0) : QColor();
    }
    static QList<PetAnimationState> states(std::initializer_list<const char*> names) {
        QList<PetAnimationState> out;
        for (const char* n : names)
            out << PetAnimationState(QString::fromLatin1(n));
        return out;
    }

private Q_SLOTS:
    void initTestCase() {
        qputenv("TAMSEL_RESOURCES", m_resources.path().toUtf8());
        QVERIFY(writeCharacter(catDir(), {{QStringLiteral("neutral"), Qt::white},
                                          {QStringLiteral("coding"), Qt::blue},
                                          {QStringLiteral("pat"), Qt::magenta}}));
    }

    void eachFileIsReadOnceUntilCleared() {
        QVERIFY(writeCharacter(userDir(QStringLiteral("once")),
                               {{QStringLiteral("neutral"), Qt::green}}));
        const QString once = QStringLiteral("once");
        QCOMPARE(colorOf(m_sprites.raw(once, QStringLiteral("neutral"))), QColor(Qt::green));
        QVERIFY(!m_sprites.raw(once, QStringLiteral("thinking")));
        // Change the disk under the cache: neither the hit nor the miss reads it again.
        QVERIFY(writeCharacter(userDir(once), {{QStringLiteral("neutral"), Qt::red},
                                               {QStringLiteral("thinking"), Qt::yellow}}));
        QCOMPARE(colorOf(m_sprites.raw(once, QStringLiteral("neutral"))), QColor(Qt::green));
        QVERIFY(!m_sprites.raw(once, QStringLiteral("thinking")));
        m_sprites.clear(once);
        QCOMPARE(colorOf(m_sprites.raw(once, QStringLiteral("neutral"))), QColor(Qt::red));
        QCOMPARE(colorOf(m_sprites.raw(once, QStringLiteral("thinking"))), QColor(Qt::yellow));
    }

    void clearMakesANewCharacterFolderVisible() {
        const QString late = QStringLiteral("late");
        QVERIFY(!m_characters.dir(late));
        QVERIFY(writeCharacter(userDir(late), {{QStringLiteral("neutral"), Qt::cyan}}));
        QCOMPARE(colorOf(m_sprites.image(late, QStringLiteral("neutral"))), QColor(Qt::white));
        m_sprites.clear(late);
        QCOMPARE(colorOf(m_sprites.image(late, QStringLiteral("neutral"))), QColor(Qt::cyan));
    }

    void imageFallsBack_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("mood");
        QTest::addColumn<QColor>("color");
        QTest::newRow("own mood still") << "gen"
                                        << "coding" << QColor(Qt::darkBlue);
        QTest::newRow("no thinking.png: own neutral") << "gen"
                                                      << "thinking" << QColor(Qt::gray);
        QTest::newRow("state name: own pose") << "gen"
                                              << "waving" << QColor(Qt::darkGreen);
        QTest::newRow("unknown id: the kitten") << "nobody"
                                                << "coding" << QColor(Qt::blue);
        QTest::newRow("unknown id, unknown pose") << "nobody"
                                                  << "dancing" << QColor(Qt::white);
    }
    void imageFallsBack() {
        QFETCH(QString, id);
        QFETCH(QString, mood);
        QFETCH(QColor, color);
        QVERIFY(writeCharacter(userDir(QStringLiteral("gen")),
                               {{QStringLiteral("neutral"), Qt::gray},
                                {QStringLiteral("coding"), Qt::darkBlue},
                                {QStringLiteral("waving"), Qt::darkGreen}}));
        QCOMPARE(colorOf(m_sprites.image(id, mood)), color);
    }

    void kittenWithoutTheImageEndsTheFallback() {
        QVERIFY(!m_sprites.raw(QStringLiteral("cat"), QStringLiteral("nope")));
        QVERIFY(!m_sprites.clip(QStringLiteral("cat"), states({"nope"})));
    }

    void folderClipIsOneFrameOfTheFirstState() {
        QVERIFY(writeCharacter(
            userDir(QStringLiteral("patty")),
            {{QStringLiteral("neutral"), Qt::gray}, {QStringLiteral("waving"), Qt::darkGreen}}));
        const auto clip =
            m_sprites.clip(QStringLiteral("patty"), states({"pat", "jumping", "waving", "idle"}));
        QVERIFY(clip);
        QCOMPARE(clip->name, QStringLiteral("patty:waving"));
        QCOMPARE(clip->frames.size(), 1);
        QCOMPARE(colorOf(clip->frames.first()), QColor(Qt::darkGreen));
        QCOMPARE(clip->fps, 6.0);
        QVERIFY(clip->loop);
        QVERIFY(!clip->frameDurations);
        const auto unknown = m_sprites.clip(QStringLiteral("stranger"), states({"pat"}));
        QVERIFY(unknown);
        QCOMPARE(unknown->name, QStringLiteral("cat:pat"));
    }

    void poseArtIsKeptSmallWithHardEdges() {
        // 512 x 512 art of 8 x 8 blocks in a checkerboard of two colours.
        QImage art(512, 512, QImage::Format_ARGB32);
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x)
                art.setPixel(x, y, ((x / 8 + y / 8) % 2) ? qRgb(250, 20, 20) : qRgba(0, 0, 0, 0));
        QDir().mkpath(userDir(QStringLiteral("big")));
        QVERIFY(art.save(userDir(QStringLiteral("big")) + QStringLiteral("/neutral.png")));
        const auto image = m_sprites.raw(QStringLiteral("big"), QStringLiteral("neutral"));
        QVERIFY(image);
        QCOMPARE(image->size(), QSize(128, 128));
        QCOMPARE(image->format(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                QCOMPARE(image->pixel(x, y),
                         ((x / 2 + y / 2) % 2) ? qRgb(250, 20, 20) : qRgba(0, 0, 0, 0));
    }

    void packageCharacter() {
        QVERIFY(writePackage(Characters::codexPetsRoots().constFirst() + QStringLiteral("/box"),
                             QStringLiteral("box")));
        const QString box = QStringLiteral("codex:box");
        QVERIFY(!m_sprites.raw(box, QStringLiteral("neutral")));
        // "coding" has no row: its first atlas state is "running" (row 7).
        QCOMPARE(colorOf(m_sprites.image(box, QStringLiteral("coding"))), cellColor(0, 7));
        const auto clip = m_sprites.clip(box, states({"pat", "jumping"}));
        QVERIFY(clip);
        QCOMPARE(clip->name, QStringLiteral("box:jumping"));
    }

    void clearingAPackageEmptiesTheWholeAtlasCache() {
        const QString root = Characters::codexPetsRoots().constFirst();
        QVERIFY(writePackage(root + QStringLiteral("/one"), QStringLiteral("one")));
        QVERIFY(writePackage(root + QStringLiteral("/two"), QStringLiteral("two")));
        QVERIFY(m_sprites.clip(QStringLiteral("codex:one"), states({"idle"})));
        QVERIFY(m_sprites.clip(QStringLiteral("codex:two"), states({"idle"})));
        QVERIFY(QFile::remove(root + QStringLiteral("/two/spritesheet.png")));
        QVERIFY(m_sprites.clip(QStringLiteral("codex:two"), states({"idle"})));
        m_sprites.clear(QStringLiteral("codex:one"));
        QVERIFY(!m_sprites.clip(QStringLiteral("codex:two"), states({"idle"})));
    }
};

QTEST_MAIN(TestSprites)
#include "tst_sprites.moc"
