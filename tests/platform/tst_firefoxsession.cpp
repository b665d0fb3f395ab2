// SPDX-License-Identifier: MIT
#include "platform/browsers/firefoxsession.h"
#include "sessionfixtures.h"

#include <QTemporaryDir>
#include <QTest>

using fixtures::firefoxTab;

class TestFirefoxSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decompressRejects_data();
    void decompressRejects();
    void readsTabs();
    void tabs_data();
    void tabs();
};

void TestFirefoxSession::decompressRejects_data() {
    QTest::addColumn<QByteArray>("file");
    const QByteArray good = fixtures::mozLz4(R"({"windows":[]})");
    const auto withSize = [&](quint32 size) {
        QByteArray f = good;
        qToLittleEndian(size, f.data() + 8);
        return f;
    };
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("header only") << good.left(12);
    QTest::newRow("other magic") << QByteArray("mozLz41\0", 8) + good.mid(8);
    QTest::newRow("block cut short") << good.left(good.size() - 3);
    QTest::newRow("announces more") << withSize(100);
    QTest::newRow("announces less") << withSize(5);
    QTest::newRow("announces more than the cap")
        << withSize(quint32(FirefoxSession::maxJsonSize + 1));
    QTest::newRow("garbage block")
        << QByteArray("mozLz40\0", 8) + fixtures::int32s({64}) + QByteArray(40, '\xff');
}

void TestFirefoxSession::decompressRejects() {
    QFETCH(QByteArray, file);
    QCOMPARE(FirefoxSession::decompress(file), std::nullopt);
}

void TestFirefoxSession::readsTabs() {
    const QByteArray json =
        fixtures::firefoxSession({{QJsonArray{firefoxTab("https://github.com/", "GitHub")}, 1}}, 1);
    QCOMPARE(FirefoxSession::decompress(fixtures::mozLz4(json)), std::optional(json));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("recovery.jsonlz4"));
    QVERIFY(fixtures::writeFile(path, fixtures::mozLz4(json)));
    QCOMPARE(FirefoxSession::read(path),
             std::optional(QList<SessionTab>{{"https://github.com/", "GitHub", true, true}}));
    QCOMPARE(FirefoxSession::read(dir.filePath(QStringLiteral("missing"))), std::nullopt);
}

void TestFirefoxSession::tabs_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<std::optional<QList<SessionTab>>>("tabs");

    // Two windows, the second in front with its second tab selected; the first tab went back
    // in its history, so its current entry is the first.
    QJsonObject back = firefoxTab("https://a.example/", "A");
    QJsonArray entries = back.value(QStringLiteral("entries")).toArray();
    entries.append(QJsonObject{{"url", "https://b.example/"}, {"title", "B"}});
    back.insert(QStringLiteral("entries"), entries);
    QTest::newRow("windows, selection, history")
        << fixtures::firefoxSession({{QJsonArray{back}, 1},
                                     {QJsonArray{firefoxTab("https://c.example/", "C"),
                                                 firefoxTab("https://d.example/", "D")},
                                      2}},
                                    2)
        << std::optional(QList<SessionTab>{{"https://a.example/", "A", true, false},
                                           {"https://c.example/", "C", false, true},
                                           {"https://d.example/", "D", true, true}});

    QJsonObject outOfRange = firefoxTab("https://e.example/", "E");
    outOfRange.insert(QStringLiteral("index"), 2);
    QJsonObject noIndex = firefoxTab("https://f.example/", "F");
    noIndex.remove(QStringLiteral("index"));
    QTest::newRow("index outside the entries: skipped")
        << fixtures::firefoxSession({{QJsonArray{outOfRange, noIndex, "tab"}, 1}}, 0)
        << std::optional(QList<SessionTab>{});
    QTest::newRow("minimized: no front window")
        << fixtures::firefoxSession({{QJsonArray{firefoxTab("https://g.example/", "G")}, 1}}, 0)
        << std::optional(QList<SessionTab>{{"https://g.example/", "G", true, false}});
    QTest::newRow("not JSON") << QByteArray("{\"windows\": [")
                              << std::optional<QList<SessionTab>>();
    QTest::newRow("no windows") << QByteArray("{\"version\": 1}")
                                << std::optional<QList<SessionTab>>();
}

void TestFirefoxSession::tabs() {
    QFETCH(QByteArray, json);
    QFETCH(std::optional<QList<SessionTab>>, tabs);
    QCOMPARE(FirefoxSession::tabs(json), tabs);
}

QTEST_GUILESS_MAIN(TestFirefoxSession)
#include "tst_firefoxsession.moc"
