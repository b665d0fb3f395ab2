// SPDX-License-Identifier: MIT
#include "characters/codexpetmanifest.h"

#include <QTest>

class TestCodexPetManifest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decode_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");
        QTest::newRow("four strings, extras ignored")
            << QByteArray(R"({"id":"p","displayName":"P","description":"","spritesheetPath":"s.png",
                             "version":2})")
            << true;
        QTest::newRow("missing description")
            << QByteArray(R"({"id":"p","displayName":"P","spritesheetPath":"s.png"})") << false;
        QTest::newRow("number id")
            << QByteArray(R"({"id":7,"displayName":"P","description":"","spritesheetPath":"s"})")
            << false;
        QTest::newRow("null path")
            << QByteArray(R"({"id":"p","displayName":"P","description":"","spritesheetPath":null})")
            << false;
        QTest::newRow("array") << QByteArray(R"(["p"])") << false;
        QTest::newRow("not json") << QByteArray("id=p") << false;
    }
    void decode() {
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        const auto manifest = CodexPetManifest::decode(json);
        QCOMPARE(manifest.has_value(), readable);
        if (readable) {
            QCOMPARE(manifest->id, QStringLiteral("p"));
            QCOMPARE(manifest->displayName, QStringLiteral("P"));
            QCOMPARE(manifest->spritesheetPath, QStringLiteral("s.png"));
        }
    }

    void safeRelativeSpritesheetPath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << QStringLiteral("spritesheet.png") << true;
        QTest::newRow("nested") << QStringLiteral("art/sheet.webp") << true;
        QTest::newRow("doubled slash") << QStringLiteral("art//sheet.png") << true;
        QTest::newRow("leading dot") << QStringLiteral("./sheet.png") << true;
        QTest::newRow("dots in a name") << QStringLiteral("..sheet.png") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("absolute") << QStringLiteral("/etc/sheet.png") << false;
        QTest::newRow("parent first") << QStringLiteral("../sheet.png") << false;
        QTest::newRow("parent inside") << QStringLiteral("art/../../sheet.png") << false;
        QTest::newRow("parent last") << QStringLiteral("art/..") << false;
    }
    void safeRelativeSpritesheetPath() {
        QFETCH(QString, path);
        QFETCH(bool, safe);
        const CodexPetManifest manifest{QStringLiteral("p"), QStringLiteral("P"), QString(), path};
        QCOMPARE(manifest.safeRelativeSpritesheetPath().has_value(), safe);
        if (safe)
            QCOMPARE(*manifest.safeRelativeSpritesheetPath(), path);
    }
};

QTEST_GUILESS_MAIN(TestCodexPetManifest)
#include "tst_codexpetmanifest.moc"
