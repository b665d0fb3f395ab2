// SPDX-License-Identifier: MIT
#include "historyfixtures.h"
#include "platform/browsers/sessionbrowsertabs.h"
#include "platform/standardfolders.h"
#include "sessionfixtures.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using fixtures::firefoxTab;

class TestSessionBrowserTabs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void frontTabAddress_data();
    void frontTabAddress();
    void followsFileChanges();
    void firefoxProfileUnderTheConfigFolder();
    void eventLoopTurnsDuringASlowRead();

private:
    static QString home(const QString& path) {
        return StandardFolders::homeDir() + QLatin1Char('/') + path;
    }
    static void install(const QString& path, const QByteArray& data, const QString& lock = {},
                        const QString& lockTarget = {}) {
        QVERIFY(QDir().mkpath(QFileInfo(home(path)).path()));
        QVERIFY(fixtures::writeFile(home(path), data));
        if (!lock.isEmpty())
            QVERIFY(QFile::link(lockTarget, home(lock)));
    }
};

void TestSessionBrowserTabs::initTestCase() {
    // Two running Firefox profiles whose tab "GitHub" is on different hosts.
    install(".mozilla/firefox/a.default/sessionstore-backups/recovery.jsonlz4",
            fixtures::mozLz4(fixtures::firefoxSession(
                {{QJsonArray{firefoxTab("https://github.com/", "GitHub")}, 1}}, 1)),
            ".mozilla/firefox/a.default/lock", "127.0.0.1:+4242");
    install(".mozilla/firefox/b.work/sessionstore-backups/recovery.jsonlz4",
            fixtures::mozLz4(fixtures::firefoxSession(
                {{QJsonArray{firefoxTab("https://gitlab.com/", "GitHub")}, 1}}, 1)),
            ".mozilla/firefox/b.work/lock", "127.0.0.1:+5353");
    // Chrome with an older session file beside the current one, and a second profile.
    fixtures::Snss chrome;
    chrome.tabWindow(1, 10).navigation(10, 0, "https://docs.google.com/d", "Plan");
    install(".config/google-chrome/Default/Sessions/Session_13", chrome.data,
            ".config/google-chrome/SingletonLock", "vm-777");
    install(".config/google-chrome/Profile 1/Sessions/Session_12",
            fixtures::Snss().tabWindow(1, 10).navigation(10, 0, "https://x.example/", "Old").data);
    // Chromium as it writes today: the session without titles, the page in History.
    install(".config/chromium/Default/Sessions/Session_13441844882607978",
            fixtures::Snss(3)
                .tabWindow(1, 1)
                .navigation(1, 0, "http://127.0.0.1:18777/", "")
                .selectedTab(1, 0)
                .activeWindow(1)
                .data,
            ".config/chromium/SingletonLock", "vm-888");
    fixtures::History(home(".config/chromium/Default/History"))
        .visit("https://github.com/", "Quib test page", 13441844880000000)
        .visit("http://127.0.0.1:18777/", "Quib test page", 13441844886460593);
}

void TestSessionBrowserTabs::frontTabAddress_data() {
    QTest::addColumn<QString>("browserId");
    QTest::addColumn<std::optional<FrontWindow>>("window");
    QTest::addColumn<std::optional<QString>>("address");

    const QString firefox = QStringLiteral("firefox");
    const QString github = QStringLiteral("GitHub \u2014 Mozilla Firefox");
    QTest::newRow("Firefox profile of the window's process")
        << firefox << std::optional(FrontWindow{firefox, github, 4242})
        << std::optional<QString>("https://github.com/");
    QTest::newRow("the other profile")
        << firefox << std::optional(FrontWindow{firefox, github, 5353})
        << std::optional<QString>("https://gitlab.com/");
    QTest::newRow("no pid matches (Flatpak): profiles disagree")
        << firefox << std::optional(FrontWindow{firefox, github, 999}) << std::optional<QString>();
    QTest::newRow("private window")
        << firefox
        << std::optional(FrontWindow{
               firefox, QStringLiteral("GitHub \u2014 Mozilla Firefox Private Browsing"), 4242})
        << std::optional<QString>();
    QTest::newRow("front window is another application")
        << firefox << std::optional(FrontWindow{"code", github, 4242}) << std::optional<QString>();
    QTest::newRow("no front window")
        << firefox << std::optional<FrontWindow>() << std::optional<QString>();
    QTest::newRow("Chrome, any profile of the user-data folder")
        << "google-chrome"
        << std::optional(FrontWindow{"google-chrome", "Plan - Google Chrome", 777})
        << std::optional<QString>("https://docs.google.com/d");
    QTest::newRow("Chrome, second profile")
        << "google-chrome"
        << std::optional(FrontWindow{"google-chrome", "Old - Google Chrome", 777})
        << std::optional<QString>("https://x.example/");
    QTest::newRow("Chromium: untitled session, page in History")
        << "chromium" << std::optional(FrontWindow{"chromium", "Quib test page - Chromium", 888})
        << std::optional<QString>("http://127.0.0.1:18777/");
    QTest::newRow("Chromium incognito: a page not in History")
        << "chromium" << std::optional(FrontWindow{"chromium", "Secret page - Chromium", 888})
        << std::optional<QString>();
    QTest::newRow("browser without profiles")
        << "brave-browser" << std::optional(FrontWindow{"brave-browser", "Plan - Brave", 1})
        << std::optional<QString>();
}

void TestSessionBrowserTabs::frontTabAddress() {
    QFETCH(QString, browserId);
    QFETCH(std::optional<FrontWindow>, window);
    QFETCH(std::optional<QString>, address);
    SessionBrowserTabs tabs([&] { return window; });
    QCOMPARE(QCoro::waitFor(tabs.frontTabAddress(browserId)), address);
}

void TestSessionBrowserTabs::followsFileChanges() {
    FrontWindow window{"google-chrome", "Plan - Google Chrome", 777};
    SessionBrowserTabs tabs([&] { return std::optional(window); });
    QCOMPARE(QCoro::waitFor(tabs.frontTabAddress(window.appId)),
             std::optional<QString>("https://docs.google.com/d"));

    // The browser appends a navigation: the next lookup reads the file again.
    fixtures::Snss more;
    more.tabWindow(1, 10).navigation(10, 0, "https://docs.google.com/d", "Plan");
    more.navigation(10, 1, "https://github.com/", "Code").selectedNavigation(10, 1);
    QVERIFY(
        fixtures::writeFile(home(".config/google-chrome/Default/Sessions/Session_13"), more.data));
    window.title = QStringLiteral("Code - Google Chrome");
    QCOMPARE(QCoro::waitFor(tabs.frontTabAddress(window.appId)),
             std::optional<QString>("https://github.com/"));
}

void TestSessionBrowserTabs::firefoxProfileUnderTheConfigFolder() {
    // Firefox ESR's fresh profiles: $XDG_CONFIG_HOME/mozilla/firefox, beside profiles.ini and
    // the "Profile Groups" folder, with no ~/.mozilla at all.
    const QString config = home("elsewhere-config");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    const QString root = QStringLiteral("elsewhere-config/mozilla/firefox/");
    install(root + "profiles.ini", "[Profile0]\nName=default-esr\nPath=k3x9.default-esr\n");
    QVERIFY(QDir().mkpath(home(root + "Profile Groups")));
    install(root + "k3x9.default-esr/sessionstore-backups/recovery.jsonlz4",
            fixtures::mozLz4(fixtures::firefoxSession(
                {{QJsonArray{firefoxTab("http://127.0.0.1:18777/", "Quib test page")}, 1}}, 1)),
            root + "k3x9.default-esr/lock", "127.0.0.1:+7070");
    const FrontWindow window{"firefox", QStringLiteral("Quib test page \u2014 Mozilla Firefox"),
                             7070};
    SessionBrowserTabs tabs([&] { return std::optional(window); });
    const auto address = QCoro::waitFor(tabs.frontTabAddress(window.appId));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home(".config")));
    QCOMPARE(address, std::optional<QString>("http://127.0.0.1:18777/"));
}

void TestSessionBrowserTabs::eventLoopTurnsDuringASlowRead() {
    // A session file that arrives slowly: a pipe that the test fills only once it has seen
    // the event loop go on while the worker waits for the data.
    const QString path = QStringLiteral(".mozilla/firefox/slow.default/sessionstore-backups/"
                                        "recovery.jsonlz4");
    QVERIFY(QDir().mkpath(QFileInfo(home(path)).path()));
    QVERIFY(::mkfifo(QFile::encodeName(home(path)).constData(), 0600) == 0);
    QVERIFY(QFile::link("127.0.0.1:+6060", home(".mozilla/firefox/slow.default/lock")));
    const FrontWindow window{"firefox", QStringLiteral("Slow \u2014 Mozilla Firefox"), 6060};
    SessionBrowserTabs tabs([&] { return std::optional(window); });
    // Should a check fail, the worker must not wait for the pipe forever.
    const auto unblock = qScopeGuard([&] {
        const int fd = ::open(QFile::encodeName(home(path)).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });

    auto lookup = tabs.frontTabAddress(window.appId);
    int turns = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&] { ++turns; });
    timer.start(1);
    QTRY_VERIFY(turns >= 5);
    QVERIFY(!lookup.isReady());

    QFile pipe(home(path));
    QVERIFY(pipe.open(QIODevice::WriteOnly));
    pipe.write(fixtures::mozLz4(fixtures::firefoxSession(
        {{QJsonArray{firefoxTab("https://slow.example/", "Slow")}, 1}}, 1)));
    pipe.close();
    QCOMPARE(QCoro::waitFor(lookup), std::optional<QString>("https://slow.example/"));
}

QTEST_GUILESS_MAIN(TestSessionBrowserTabs)
#include "tst_sessionbrowsertabs.moc"
