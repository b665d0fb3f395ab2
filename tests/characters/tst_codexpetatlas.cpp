// SPDX-License-Identifier: MIT
#include "characters/codexpetatlas.h"
#include "petfixtures.h"

#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

using namespace PetFixtures;

class TestCodexPetAtlas : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_tmp;

    CodexPetPackage package(const QString& name, const QString& sheetPath,
                            const QByteArray& sheet) {
        const QString root = m_tmp.filePath(name);
        if (!writePackage(root, name, sheetPath, sheet))
            qFatal("cannot write the fixture package");
        return {root, {name, name, QString(), sheetPath}};
    }

private Q_SLOTS:
    void cleanup() { CodexPetAtlas::clearCache(); }

    void isValidSpritesheet_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("1536 x 1872") << validSheetPng() << true;
        QTest::newRow("one row short") << encoded(atlasSheet(QSize(1536, 1871)), "png") << false;
        QTest::newRow("twice the size") << encoded(atlasSheet(QSize(3072, 3744)), "png") << false;
        QTest::newRow("webp") << encoded(atlasSheet(), "webp") << true;
        // Only the header is intact: accepted, because the check never decodes pixels.
        QTest::newRow("pixels cut off") << validSheetPng().left(validSheetPng().size() / 2) << true;
        QTest::newRow("not an image") << QByteArray("hello") << false;
    }
    void isValidSpritesheet() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        const QString path =
            m_tmp.filePath(QStringLiteral("sheet-%1").arg(QTest::currentDataTag()));
        QVERIFY(writeFile(path, bytes));
        QCOMPARE(CodexPetAtlas::isValidSpritesheet(path), valid);
    }

    void missingSheetIsInvalid() {
        QVERIFY(!CodexPetAtlas::isValidSpritesheet(m_tmp.filePath(QStringLiteral("none.png"))));
    }

    void clipCutsTheStateRow_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("row");
        QTest::addColumn<QList<double>>("durations");
        QTest::newRow("idle") << QStringLiteral("idle") << 0
                              << QList<double>{0.28, 0.11, 0.11, 0.14, 0.14, 0.32};
        QTest::newRow("waving") << QStringLiteral("waving") << 3
                                << QList<double>{0.14, 0.14, 0.14, 0.28};
        QTest::newRow("review") << QStringLiteral("review") << 8
                                << QList<double>{0.15, 0.15, 0.15, 0.15, 0.15, 0.28};
    }
    void clipCutsTheStateRow() {
        QFETCH(QString, state);
        QFETCH(int, row);
        QFETCH(QList<double>, durations);
        const auto pkg =
            package(QStringLiteral("cutter"), QStringLiteral("sheet.png"), validSheetPng());
        const auto clip = CodexPetAtlas::clip(pkg, PetAnimationState(state));
        QVERIFY(clip);
        QCOMPARE(clip->name, QStringLiteral("cutter:") + state);
        QCOMPARE(clip->frames.size(), durations.size());
        QCOMPARE(clip->frameDurations, std::optional(durations));
        QCOMPARE(clip->fps, 6.0);
        QVERIFY(clip->loop);
        for (int i = 0; i < clip->frames.size(); ++i) {
            const QImage& f = clip->frames.at(i);
            QCOMPARE(f.size(), QSize(192, 208));
            // Both corners inside the cell: cut one to one, rows counted from the top.
            QCOMPARE(f.pixelColor(0, 0), cellColor(i, row));
            QCOMPARE(f.pixelColor(191, 207), cellColor(i, row));
        }
    }

    void webpSheetCuts() {
        const auto pkg = package(QStringLiteral("webby"), QStringLiteral("art/sheet.webp"),
                                 encoded(atlasSheet(), "webp"));
        const auto clip = CodexPetAtlas::clip(pkg, PetAnimationState(QStringLiteral("jumping")));
        QVERIFY(clip);
        QCOMPARE(clip->frames.size(), 5);
        QCOMPARE(clip->frames.at(2).pixelColor(100, 100), cellColor(2, 4));
    }

    void clipIsCachedUntilCleared() {
        const auto pkg =
            package(QStringLiteral("cached"), QStringLiteral("sheet.png"), validSheetPng());
        const PetAnimationState waving(QStringLiteral("waving"));
        const auto first = CodexPetAtlas::clip(pkg, waving);
        QVERIFY(first);
        QVERIFY(QFile::remove(pkg.spritesheetFile()));
        const auto again = CodexPetAtlas::clip(pkg, waving);
        QVERIFY(again);
        QCOMPARE(again->frames.first().cacheKey(), first->frames.first().cacheKey());
        CodexPetAtlas::clearCache();
        QVERIFY(!CodexPetAtlas::clip(pkg, waving));
    }

    void unknownStatesAndBrokenSheetsGiveNone_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("sheetLoads");
        QTest::newRow("mood name") << QStringLiteral("coding") << true;
        QTest::newRow("pat") << QStringLiteral("pat") << true;
        QTest::newRow("sheet does not decode") << QStringLiteral("idle") << false;
    }
    void unknownStatesAndBrokenSheetsGiveNone() {
        QFETCH(QString, state);
        QFETCH(bool, sheetLoads);
        const QByteArray sheet =
            sheetLoads ? validSheetPng() : validSheetPng().left(validSheetPng().size() / 2);
        const auto pkg = package(QStringLiteral("none-%1")
                                     .arg(QTest::currentDataTag())
                                     .replace(QLatin1Char(' '), QLatin1Char('-')),
                                 QStringLiteral("sheet.png"), sheet);
        QVERIFY(!CodexPetAtlas::clip(pkg, PetAnimationState(state)));
        if (!sheetLoads) {
            // Not cached: once the sheet is whole, the same call succeeds.
            QVERIFY(writeFile(pkg.spritesheetFile(), validSheetPng()));
            QVERIFY(CodexPetAtlas::clip(pkg, PetAnimationState(state)));
        }
    }
};

QTEST_MAIN(TestCodexPetAtlas)
#include "tst_codexpetatlas.moc"
