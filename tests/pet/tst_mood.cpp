// SPDX-License-Identifier: MIT
#include "pet/browsermood.h"
#include "pet/localcontextservice.h"
#include "pet/mood.h"
#include "platform/fake/fakeplatform.h"

#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(Mood)

class TestMood : public QObject {
    Q_OBJECT

private:
    static std::optional<QString> host(LocalContextService& service,
                                       const std::optional<QString>& appId, bool force) {
        return QCoro::waitFor(service.browserHost(appId, force));
    }

private Q_SLOTS:
    void applicationRule_data() {
        QTest::addColumn<QString>("appId");
        QTest::addColumn<QString>("appName");
        QTest::addColumn<Mood>("mood");
        QTest::newRow("vscode id") << "com.microsoft.VSCode"
                                   << "" << Mood::coding;
        QTest::newRow("safari") << "com.apple.Safari"
                                << "" << Mood::browsing;
        QTest::newRow("finder") << "com.apple.finder"
                                << "Finder" << Mood::neutral;
        QTest::newRow("name decides") << "com.example.unknown"
                                      << "Zoom Workplace" << Mood::meeting;
        QTest::newRow("code wins over later lists") << "com.apple.mail"
                                                    << "Visual Studio Code" << Mood::coding;
        QTest::newRow("edge only when nothing else") << "microsoft-edge"
                                                     << "Microsoft Edge" << Mood::browsing;
        QTest::newRow("nothing at all") << ""
                                        << "" << Mood::neutral;
        // Common Linux ids, appended to the lists they belong to.
        QTest::newRow("gnome terminal") << "org.gnome.Terminal"
                                        << "Terminal" << Mood::coding;
        QTest::newRow("konsole") << "org.kde.konsole"
                                 << "Konsole" << Mood::coding;
        QTest::newRow("xterm") << "xterm"
                               << "XTerm" << Mood::coding;
        QTest::newRow("foot") << "foot"
                              << "Foot" << Mood::coding;
        QTest::newRow("tilix") << "com.gexperts.Tilix"
                               << "Tilix" << Mood::coding;
        QTest::newRow("thunderbird") << "thunderbird"
                                     << "Thunderbird" << Mood::communicating;
        QTest::newRow("gimp") << "gimp"
                              << "GNU Image Manipulation Program" << Mood::creating;
        QTest::newRow("rhythmbox") << "org.gnome.Rhythmbox3"
                                   << "Rhythmbox" << Mood::vibing;
        QTest::newRow("firefox esr") << "firefox-esr"
                                     << "Firefox ESR" << Mood::browsing;
        QTest::newRow("chromium") << "chromium"
                                  << "Chromium" << Mood::browsing;
        QTest::newRow("elementary files stay neutral") << "io.elementary.files"
                                                       << "Files" << Mood::neutral;
    }
    void applicationRule() {
        QFETCH(QString, appId);
        QFETCH(QString, appName);
        QFETCH(Mood, mood);
        QCOMPARE(Moods::from(appId.isEmpty() ? std::nullopt : std::optional(appId),
                             appName.isEmpty() ? std::nullopt : std::optional(appName)),
                 mood);
    }

    void hostRule_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("host");
        QTest::addColumn<Mood>("mood");
        QTest::newRow("youtube with www") << "https://www.youtube.com/watch?v=1"
                                          << "youtube.com" << Mood::vibing;
        QTest::newRow("youtube without") << "https://youtube.com/"
                                         << "youtube.com" << Mood::vibing;
        QTest::newRow("docs") << "https://docs.google.com/d/1"
                              << "docs.google.com" << Mood::thinking;
        QTest::newRow("meet before mail") << "https://meet.google.com/abc"
                                          << "meet.google.com" << Mood::meeting;
        QTest::newRow("github") << "https://GitHub.com/x"
                                << "github.com" << Mood::coding;
        QTest::newRow("localhost") << "http://localhost:8080/"
                                   << "localhost" << Mood::coding;
        QTest::newRow("unknown site") << "https://example.org/"
                                      << "example.org" << Mood::browsing;
    }
    void hostRule() {
        QFETCH(QString, address);
        QFETCH(QString, host);
        QFETCH(Mood, mood);
        QCOMPARE(BrowserMood::host(address), std::optional(host));
        QCOMPARE(BrowserMood::mood(host), mood);
    }

    void notAnAddressHasNoHost_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain words") << "not an address";
        QTest::newRow("empty") << "";
        QTest::newRow("no host") << "about:blank";
    }
    void notAnAddressHasNoHost() {
        QFETCH(QString, text);
        QCOMPARE(BrowserMood::host(text), std::nullopt);
    }

    void rawValuesAreExact() {
        QCOMPARE(Moods::fromRawValue(QStringLiteral("coding")), std::optional(Mood::coding));
        QCOMPARE(Moods::fromRawValue(QStringLiteral("Coding")), std::nullopt);
        for (Mood m : Moods::allCases) {
            QCOMPARE(Moods::fromRawValue(Moods::rawValue(m)), std::optional(m));
            QCOMPARE(Moods::captions(m).size(), 3);
        }
        QCOMPARE(Moods::captions(Mood::coding).at(1), QStringLiteral("shipping\u2026"));
        QCOMPARE(Moods::captions(Mood::browsing).at(2),
                 QStringLiteral("rabbit hole \U0001F573\uFE0F"));
    }

    void browserHostIsCachedForEighteenSeconds() {
        FakePlatform fake;
        fake.browserTabs.addresses[QStringLiteral("firefox")] =
            QStringLiteral("https://github.com/");
        fake.browserTabs.addresses[QStringLiteral("chromium")] = QStringLiteral("https://x.org/");
        LocalContextService service(fake.scheduler, fake.idle, fake.browserTabs);
        const auto firefox = std::optional(QStringLiteral("firefox"));

        QCOMPARE(host(service, firefox, false), std::optional(QStringLiteral("github.com")));
        QCOMPARE(fake.browserTabs.lookups, 1);
        fake.scheduler.advance(17.9);
        fake.browserTabs.addresses[QStringLiteral("firefox")] =
            QStringLiteral("https://youtube.com/");
        QCOMPARE(host(service, firefox, false), std::optional(QStringLiteral("github.com")));
        QCOMPARE(fake.browserTabs.lookups, 1);
        // A forced lookup runs at once.
        QCOMPARE(host(service, firefox, true), std::optional(QStringLiteral("youtube.com")));
        QCOMPARE(fake.browserTabs.lookups, 2);
        fake.scheduler.advance(18);
        host(service, firefox, false);
        QCOMPARE(fake.browserTabs.lookups, 3);
        // Another browser replaces the single cached entry.
        host(service, std::optional(QStringLiteral("chromium")), false);
        host(service, firefox, false);
        QCOMPARE(fake.browserTabs.lookups, 5);
        // A failed lookup is remembered too.
        fake.browserTabs.addresses.clear();
        QCOMPARE(host(service, firefox, true), std::nullopt);
        QCOMPARE(host(service, firefox, false), std::nullopt);
        QCOMPARE(fake.browserTabs.lookups, 6);
        // Not a supported browser: no lookup, the cache untouched.
        QCOMPARE(host(service, std::optional(QStringLiteral("xterm")), true), std::nullopt);
        QCOMPARE(fake.browserTabs.lookups, 6);
    }

    void slowLookupsKeepTheNewestAnswer() {
        FakePlatform fake;
        fake.browserTabs.holding = true;
        const auto firefox = std::optional(QStringLiteral("firefox"));
        fake.browserTabs.addresses[*firefox] = QStringLiteral("https://github.com/");
        LocalContextService service(fake.scheduler, fake.idle, fake.browserTabs);
        auto older = service.browserHost(firefox, true);
        fake.scheduler.advance(1);
        fake.browserTabs.addresses[*firefox] = QStringLiteral("https://youtube.com/");
        auto newer = service.browserHost(firefox, true);
        QVERIFY(!older.isReady() && !newer.isReady());

        // The newer lookup answers first; the older one, finishing last, must not replace it.
        QVERIFY(fake.browserTabs.release(1));
        QVERIFY(fake.browserTabs.release(0));
        QCOMPARE(QCoro::waitFor(newer), std::optional(QStringLiteral("youtube.com")));
        QCOMPARE(QCoro::waitFor(older), std::optional(QStringLiteral("github.com")));
        fake.browserTabs.holding = false;
        QCOMPARE(host(service, firefox, false), std::optional(QStringLiteral("youtube.com")));
        QCOMPARE(fake.browserTabs.lookups, 2);
    }

    void lookupOutlivesTheService() {
        FakePlatform fake;
        fake.browserTabs.holding = true;
        fake.browserTabs.addresses[QStringLiteral("firefox")] = QStringLiteral("https://x.org/");
        auto service =
            std::make_unique<LocalContextService>(fake.scheduler, fake.idle, fake.browserTabs);
        auto snapshot = service->context(
            RunningApplication{QStringLiteral("firefox"), QStringLiteral("Firefox"), 1}, true);
        service.reset();
        QVERIFY(fake.browserTabs.release());
        QCOMPARE(QCoro::waitFor(snapshot).browserHost, std::optional(QStringLiteral("x.org")));
    }

    void snapshotTakesTheHostsMood() {
        FakePlatform fake;
        fake.idle.idleSeconds = 3;
        fake.browserTabs.addresses[QStringLiteral("firefox")] =
            QStringLiteral("https://www.youtube.com/watch");
        LocalContextService service(fake.scheduler, fake.idle, fake.browserTabs);
        const auto s = QCoro::waitFor(service.context(
            RunningApplication{QStringLiteral("firefox"), QStringLiteral("Firefox"), 1}, true));
        QCOMPARE(s.mood, Mood::vibing);
        QCOMPARE(s.browserHost, std::optional(QStringLiteral("youtube.com")));
        QCOMPARE(s.idleSeconds, 3.0);
        // A failed lookup keeps the application's mood.
        fake.browserTabs.addresses.clear();
        QCOMPARE(QCoro::waitFor(service.context(RunningApplication{QStringLiteral("firefox"),
                                                                   QStringLiteral("Firefox"), 1},
                                                true))
                     .mood,
                 Mood::browsing);
        QCOMPARE(QCoro::waitFor(service.context(std::nullopt, true)).mood, Mood::neutral);
    }
};

QTEST_GUILESS_MAIN(TestMood)
#include "tst_mood.moc"
