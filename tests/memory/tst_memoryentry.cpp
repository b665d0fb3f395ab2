// SPDX-License-Identifier: MIT
#include "memory/memoryentry.h"

#include <QTest>
#include <QTimeZone>

class TestMemoryEntry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decode_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("app"); // "-" when absent

        const QByteArray id = "\"id\":\"0F8FAD5B-D9CB-469F-A165-70867728950E\"";
        const QByteArray ts = "\"ts\":\"2025-05-07T09:12:33Z\"";
        const QByteArray rest = "\"kind\":\"observation\",\"content\":\"Reading\"";
        const auto line = [&](const QByteArray& a, const QByteArray& b, const QByteArray& c) {
            return "{" + a + "," + b + "," + c + "}";
        };
        QTest::newRow("valid") << line(id, ts, rest) << true << "-";
        QTest::newRow("spaced out")
            << "  { " + QByteArray(id).replace(":", " : ") + " , " + ts + ",\t" + rest + " }\r"
            << true << "-";
        QTest::newRow("keys in another order") << line(rest, ts, id) << true << "-";
        QTest::newRow("lower-case id") << line(id.toLower(), ts, rest) << true << "-";
        QTest::newRow("app") << line(id, ts, rest + ",\"app\":\"Mail\"") << true << "Mail";
        QTest::newRow("app null") << line(id, ts, rest + ",\"app\":null") << true << "-";
        QTest::newRow("unknown keys") << line(id, ts, rest + ",\"mood\":[1,2]") << true << "-";
        QTest::newRow("app a number") << line(id, ts, rest + ",\"app\":3") << false << "-";
        QTest::newRow("id not a uuid") << line("\"id\":\"abc\"", ts, rest) << false << "-";
        QTest::newRow("id with braces")
            << line("\"id\":\"{0F8FAD5B-D9CB-469F-A165-70867728950E}\"", ts, rest) << false << "-";
        QTest::newRow("ts with fraction")
            << line(id, "\"ts\":\"2025-05-07T09:12:33.5Z\"", rest) << false << "-";
        QTest::newRow("ts without zone")
            << line(id, "\"ts\":\"2025-05-07T09:12:33\"", rest) << false << "-";
        QTest::newRow("ts impossible")
            << line(id, "\"ts\":\"2025-02-30T09:12:33Z\"", rest) << false << "-";
        QTest::newRow("ts a number") << line(id, "\"ts\":12", rest) << false << "-";
        QTest::newRow("content missing")
            << line(id, ts, "\"kind\":\"observation\"") << false << "-";
        QTest::newRow("not an object") << QByteArray("[1,2]") << false << "-";
        QTest::newRow("not json") << QByteArray("hello there") << false << "-";
        QTest::newRow("torn") << line(id, ts, rest).left(40) << false << "-";
    }

    void decode() {
        QFETCH(QByteArray, line);
        QFETCH(bool, valid);
        QFETCH(QString, app);

        const auto entry = MemoryEntry::decode(line);
        QCOMPARE(entry.has_value(), valid);
        if (!valid)
            return;
        QCOMPARE(entry->id, QUuid::fromString(u"0f8fad5b-d9cb-469f-a165-70867728950e"));
        QCOMPARE(entry->ts, QDateTime(QDate(2025, 5, 7), QTime(9, 12, 33), QTimeZone::utc()));
        QCOMPARE(entry->content, QStringLiteral("Reading"));
        QCOMPARE(entry->app.value_or(QStringLiteral("-")), app);
    }

    void encodeWritesKeysInOrderOnOneLine_data() {
        QTest::addColumn<std::optional<QString>>("app");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QByteArray>("tail");
        QTest::newRow("with app") << std::optional<QString>(QStringLiteral("Mail"))
                                  << QStringLiteral("Sorting")
                                  << QByteArray(R"("app":"Mail","content":"Sorting"})");
        QTest::newRow("without app") << std::optional<QString>() << QStringLiteral("Writing")
                                     << QByteArray(R"("content":"Writing"})");
        QTest::newRow("escapes") << std::optional<QString>()
                                 << QStringLiteral("a \"b\"\\\nc\td\x01 é😺")
                                 << QByteArray(R"("content":"a \"b\"\\\nc\td\u0001 )") +
                                        QStringLiteral("é😺\"}").toUtf8();
    }

    void encodeWritesKeysInOrderOnOneLine() {
        QFETCH(std::optional<QString>, app);
        QFETCH(QString, content);
        QFETCH(QByteArray, tail);

        const MemoryEntry entry{
            QUuid::fromString(u"0f8fad5b-d9cb-469f-a165-70867728950e"),
            QDateTime(QDate(2025, 5, 7), QTime(11, 12, 33, 900), QTimeZone(7200)),
            QStringLiteral("observation"), app, content};
        const QByteArray line = entry.encode();
        QCOMPARE(line,
                 R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","ts":"2025-05-07T09:12:33Z",)"
                 R"("kind":"observation",)" +
                     tail + "\n");
        QCOMPARE(line.count('\n'), 1);
        const auto back = MemoryEntry::decode(QByteArrayView(line).chopped(1));
        QVERIFY(back);
        QCOMPARE(back->content, content);
        QCOMPARE(back->app, app);
    }
};

QTEST_GUILESS_MAIN(TestMemoryEntry)
#include "tst_memoryentry.moc"
