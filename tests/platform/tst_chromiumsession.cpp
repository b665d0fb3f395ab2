// SPDX-License-Identifier: MIT
#include "platform/browsers/chromiumsession.h"
#include "sessionfixtures.h"

#include <QTemporaryDir>
#include <QTest>

using fixtures::Snss;
using Tabs = std::optional<QList<SessionTab>>;

class TestChromiumSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void readsFile();
};

namespace {

// Window 1 with tabs 10 (index 0) and 11 (index 1, selected); window 2 with tab 20, active.
Snss twoWindows() {
    Snss s;
    s.tabWindow(1, 10).tabIndex(10, 0).navigation(10, 0, "https://a.example/", "A");
    s.tabWindow(1, 11).tabIndex(11, 1).navigation(11, 0, "https://b.example/", "B");
    s.tabWindow(2, 20).tabIndex(20, 0).navigation(20, 0, "https://c.example/", "C");
    s.selectedTab(1, 1).selectedTab(2, 0).activeWindow(2);
    return s;
}

} // namespace

void TestChromiumSession::parse_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Tabs>("tabs");

    const SessionTab a{"https://a.example/", "A", false, false};
    const SessionTab b{"https://b.example/", "B", true, false};
    const SessionTab c{"https://c.example/", "C", true, true};

    QTest::newRow("two windows") << twoWindows().data << Tabs({a, b, c});
    QTest::newRow("version 3 with marker") << Snss(3)
                                                  .command(255, {})
                                                  .tabWindow(1, 10)
                                                  .navigation(10, 0, "https://a.example/", "A")
                                                  .data
                                           << Tabs({a});
    QTest::newRow("truncated last record") << twoWindows()
                                                  .tabWindow(1, 12)
                                                  .navigation(12, 0, "https://d.example/", "D")
                                                  .data.chopped(5)
                                           << Tabs({a, b, c});
    QTest::newRow("closed tab") << twoWindows().tabClosed(10).data << Tabs({b, c});
    QTest::newRow("closed window") << twoWindows().windowClosed(2).data << Tabs({a, b});
    QTest::newRow("activation and selection move")
        << twoWindows().activeWindow(1).selectedTab(1, 0).data
        << Tabs({{a.url, a.title, true, true},
                 {b.url, b.title, false, true},
                 {c.url, c.title, true, false}});

    // Tab 10 navigates to B and C, then goes back to B.
    const auto history = [] {
        Snss s;
        s.tabWindow(1, 10).navigation(10, 0, "https://a.example/", "A");
        s.navigation(10, 1, "https://b.example/", "B").navigation(10, 2, "https://c.example/", "C");
        return s.selectedNavigation(10, 1);
    };
    QTest::newRow("back in history") << history().data << Tabs({{b.url, b.title, false, false}});
    QTest::newRow("newest navigation without a selection")
        << Snss()
               .tabWindow(1, 10)
               .navigation(10, 0, "https://a.example/", "A")
               .navigation(10, 1, "https://b.example/", "B")
               .data
        << Tabs({{b.url, b.title, false, false}});
    QTest::newRow("pruned from the front") << history().command(11, fixtures::int32s({10, 1})).data
                                           << Tabs({{b.url, b.title, false, false}});
    QTest::newRow("pruned from the back") << history().command(5, fixtures::int32s({10, 1})).data
                                          << Tabs({{a.url, a.title, false, false}});
    QTest::newRow("pruned in the middle")
        << history().selectedNavigation(10, 2).command(24, fixtures::int32s({10, 1, 1})).data
        << Tabs({{c.url, c.title, false, false}});

    // Defects in records are skipped or end the replay, never read past the record.
    QTest::newRow("url longer than its record")
        << Snss().tabWindow(1, 10).command(6, fixtures::int32s({100, 10, 0, 1000}) + "https").data
        << Tabs(QList<SessionTab>{});
    QTest::newRow("negative url length")
        << Snss().tabWindow(1, 10).command(6, fixtures::int32s({100, 10, 0, -8}) + "https").data
        << Tabs(QList<SessionTab>{});
    QTest::newRow("payloads too short")
        << Snss().command(0, "ab").command(6, "abc").command(8, {}).command(16, "x").data
        << Tabs(QList<SessionTab>{});
    QTest::newRow("zero-sized record ends the replay")
        << Snss().tabWindow(1, 10).navigation(10, 0, "https://a.example/", "A").data +
               QByteArray(2, '\0') + Snss().tabClosed(10).data.mid(8)
        << Tabs({a});
    QTest::newRow("header only") << QByteArray("SNSS") + fixtures::int32s({1})
                                 << Tabs(QList<SessionTab>{});
    QTest::newRow("encrypted") << Snss(2).tabWindow(1, 10).data << Tabs();
    QTest::newRow("not a session") << QByteArray("SQLite format 3") << Tabs();
    QTest::newRow("empty") << QByteArray() << Tabs();
}

void TestChromiumSession::parse() {
    QFETCH(QByteArray, file);
    QFETCH(Tabs, tabs);
    QCOMPARE(ChromiumSession::parse(file), tabs);
}

void TestChromiumSession::readsFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Session_1"));
    QVERIFY(fixtures::writeFile(path, twoWindows().data));
    QCOMPARE(ChromiumSession::read(path)->size(), 3);
    QCOMPARE(ChromiumSession::read(dir.filePath(QStringLiteral("missing"))), std::nullopt);
}

QTEST_GUILESS_MAIN(TestChromiumSession)
#include "tst_chromiumsession.moc"
