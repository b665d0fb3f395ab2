// SPDX-License-Identifier: MIT
#include "platform/linux/sessionbrowsertabs.h"
#include "platform/standardfolders.h"
#include "sessionfixtures.h"

#include <QDir>
#include <QFile>
#include <QTest>

using fixtures::firefoxTab;

class TestSessionBrowserTabs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void frontTabAddress_data();
    void frontTabAddress();
    void followsFileChanges();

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
    QTest::newRow("browser without profiles")
        << "brave-browser" << std::optional(FrontWindow{"brave-browser", "Plan - Brave", 1})
        << std::optional<QString>();
}

void TestSessionBrowserTabs::frontTabAddress() {
    QFETCH(QString, browserId);
    QFETCH(std::optional<FrontWindow>, window);
    QFETCH(std::optional<QString>, address);
    SessionBrowserTabs tabs([&] { return window; });
    QCOMPARE(tabs.frontTabAddress(browserId), address);
}

void TestSessionBrowserTabs::followsFileChanges() {
    FrontWindow window{"google-chrome", "Plan - Google Chrome", 777};
    SessionBrowserTabs tabs([&] { return std::optional(window); });
    QCOMPARE(tabs.frontTabAddress(window.appId),
             std::optional<QString>("https://docs.google.com/d"));

    // The browser appends a navigation: the next lookup reads the file again.
    fixtures::Snss more;
    more.tabWindow(1, 10).navigation(10, 0, "https://docs.google.com/d", "Plan");
    more.navigation(10, 1, "https://github.com/", "Code").selectedNavigation(10, 1);
    QVERIFY(
        fixtures::writeFile(home(".config/google-chrome/Default/Sessions/Session_13"), more.data));
    window.title = QStringLiteral("Code - Google Chrome");
    QCOMPARE(tabs.frontTabAddress(window.appId), std::optional<QString>("https://github.com/"));
}

QTEST_GUILESS_MAIN(TestSessionBrowserTabs)
#include "tst_sessionbrowsertabs.moc"
