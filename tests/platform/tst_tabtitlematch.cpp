// SPDX-License-Identifier: MIT
#include "platform/browsers/tabtitlematch.h"

#include <QTest>

using Tabs = QList<SessionTab>;

class TestTabTitleMatch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void address_data();
    void address();
    void privateWindow_data();
    void privateWindow();
};

void TestTabTitleMatch::address_data() {
    QTest::addColumn<QString>("windowTitle");
    QTest::addColumn<Tabs>("tabs");
    QTest::addColumn<std::optional<QString>>("address");

    const SessionTab github{"https://github.com/x", "GitHub", false, false};
    const SessionTab youtube{"https://www.youtube.com/watch", "Lo-fi beats - YouTube", true, true};
    const auto none = std::optional<QString>();

    QTest::newRow("Firefox em dash") << QStringLiteral("GitHub \u2014 Mozilla Firefox")
                                     << Tabs{youtube, github} << std::optional(github.url);
    QTest::newRow("Chrome") << "Lo-fi beats - YouTube - Google Chrome" << Tabs{github, youtube}
                            << std::optional(youtube.url);
    QTest::newRow("profile name after the product")
        << "GitHub - Google Chrome - Work" << Tabs{github} << std::optional(github.url);
    QTest::newRow("unread count in the window only")
        << "(3) GitHub - Chromium" << Tabs{github} << std::optional(github.url);
    QTest::newRow("unread count in the saved title only")
        << "GitHub - Brave" << Tabs{{github.url, "(12) GitHub", false, false}}
        << std::optional(github.url);
    QTest::newRow("whitespace differs")
        << "GitHub  - Chromium" << Tabs{{github.url, " GitHub\n", false, false}}
        << std::optional(github.url);
    QTest::newRow("longest title wins")
        << "Lo-fi beats - YouTube - Google Chrome"
        << Tabs{{"https://lofi.example/", "Lo-fi beats", false, false}, youtube}
        << std::optional(youtube.url);
    QTest::newRow("title is only a prefix of the page")
        << "GitHubber - Chromium" << Tabs{github} << none;
    QTest::newRow("no match: file not written yet") << "Inbox - Chromium" << Tabs{github} << none;
    QTest::newRow("empty saved title never matches")
        << " - Chromium" << Tabs{{github.url, "", false, false}} << none;
    QTest::newRow("no tabs") << "GitHub - Chromium" << Tabs{} << none;

    // Several tabs carry the title.
    const SessionTab gitlab{"https://gitlab.com/", "Sign in", false, false};
    const SessionTab githubLogin{"https://github.com/login", "Sign in", false, false};
    QTest::newRow("disagreeing candidates")
        << "Sign in - Chromium" << Tabs{gitlab, githubLogin} << none;
    QTest::newRow("candidates on one host agree")
        << "GitHub - Chromium" << Tabs{github, {"https://github.com/y", "GitHub", false, false}}
        << std::optional(github.url);
    QTest::newRow("front window's selected tab decides")
        << "Sign in - Chromium" << Tabs{gitlab, {githubLogin.url, githubLogin.title, true, true}}
        << std::optional(githubLogin.url);
    QTest::newRow("selected tab of a background window does not decide")
        << "Sign in - Chromium" << Tabs{gitlab, {githubLogin.url, githubLogin.title, true, false}}
        << none;

    // Private windows are never answered, even when a normal tab has the title.
    QTest::newRow("Firefox private window")
        << QStringLiteral("GitHub \u2014 Mozilla Firefox Private Browsing") << Tabs{github} << none;
    QTest::newRow("Chrome incognito")
        << "GitHub - Google Chrome (Incognito)" << Tabs{github} << none;
    QTest::newRow("Edge InPrivate")
        << "GitHub - [InPrivate] - Microsoft Edge" << Tabs{github} << none;
    QTest::newRow("private words in the page title only")
        << "Private Browsing - Chromium" << Tabs{{github.url, "Private Browsing", false, false}}
        << std::optional(github.url);
}

void TestTabTitleMatch::address() {
    QFETCH(QString, windowTitle);
    QFETCH(Tabs, tabs);
    QFETCH(std::optional<QString>, address);
    QCOMPARE(TabTitleMatch::address(windowTitle, tabs), address);
}

void TestTabTitleMatch::privateWindow_data() {
    QTest::addColumn<QString>("windowTitle");
    QTest::addColumn<bool>("isPrivate");
    QTest::newRow("Firefox private page")
        << QStringLiteral("GitHub \u2014 Mozilla Firefox Private Browsing") << true;
    // A new private window of Firefox ESR 153 has no page title at all.
    QTest::newRow("Firefox private, no page") << "Mozilla Firefox Private Browsing" << true;
    QTest::newRow("Firefox normal") << QStringLiteral("GitHub \u2014 Mozilla Firefox") << false;
    QTest::newRow("Firefox normal, no page") << "Mozilla Firefox" << false;
    QTest::newRow("Chrome incognito marker") << "GitHub - Google Chrome (Incognito)" << true;
    // Chromium 156's incognito windows carry no marker: the title alone cannot tell.
    QTest::newRow("Chromium incognito, as titled") << "GitHub - Chromium" << false;
    QTest::newRow("private words in the page title only") << "Private Browsing - Chromium" << false;
}

void TestTabTitleMatch::privateWindow() {
    QFETCH(QString, windowTitle);
    QFETCH(bool, isPrivate);
    QCOMPARE(TabTitleMatch::isPrivateWindow(windowTitle), isPrivate);
}

QTEST_GUILESS_MAIN(TestTabTitleMatch)
#include "tst_tabtitlematch.moc"
