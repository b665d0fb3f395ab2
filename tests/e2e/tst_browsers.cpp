// SPDX-License-Identifier: MIT
// The browsers Debian ships, with a local page in front: the pet's mood follows the page's
// host (127.0.0.1: coding) for a normal window and stays the browser's own (browsing) for a
// private one. Skipped where a browser is not installed (scripts/install-deps installs both).
#include "appprocess.h"
#include "pageserver.h"
#include "x11testwindow.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>

#include <unistd.h>

namespace {

const QRegularExpression coding(QStringLiteral("^PetState.mood = coding$"));
const QRegularExpression moodLine(QStringLiteral("^PetState.mood = (\\w+)$"));

QByteArray page(const char* title) {
    return QByteArray("<!doctype html><html><head><title>") + title + "</title></head><body><h1>" +
           title + "</h1></body></html>";
}

// A browser process that is ended with the test.
struct Browser {
    QProcess process;
    ~Browser() {
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(3000);
    }
};

// Waits for `pattern` while someone is at the computer: the pointer nudged every few seconds.
// A busy machine's browser can take longer to record its page than the two idle minutes after
// which the pet naps, and a napping pet does not show the page's mood.
QRegularExpressionMatch waitWhileActive(AppProcess& app, const QRegularExpression& pattern,
                                        int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    for (int step = 0;; ++step) {
        runTool(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove_relative"), QStringLiteral("--"),
                 QString::number(step % 2 == 0 ? 1 : -1), QStringLiteral("0")});
        auto match = app.waitForLine(
            pattern, static_cast<int>(std::min<qint64>(deadline.remainingTime(), 5000)));
        if (match.hasMatch() || deadline.hasExpired())
            return match;
    }
}

} // namespace

class TestBrowsers : public QObject {
    Q_OBJECT

private:
    PageServer m_pages{{{"/", page("Quib test page")}, {"/private", page("Quib private page")}}};

    // The mood the pet shows once another application and then the window `id` came to the
    // front: the switch makes the pet ask the browser at once.
    static QString moodAfterSwitchingTo(AppProcess& app, const QString& id) {
        const auto other = showX11Window(QStringLiteral("notes"), QByteArray("notes\0Notes\0", 12));
        if (!QTest::qWaitForWindowExposed(other.get()) || !activateX11Window(*other))
            return QStringLiteral("(no switch)");
        app.waitForLine(QRegularExpression(QStringLiteral("^PetState.mood = neutral$")));
        runTool(QStringLiteral("xdotool"),
                {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
        return app.waitForLine(moodLine, 30000).captured(1);
    }

    static void startTamsel(AppProcess& app) {
        app.start();
        QVERIFY(app.waitForLine(QRegularExpression(QStringLiteral("^PetPanel.firstFrame$")), 30000)
                    .hasMatch());
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_pages.isListening()); }

    void firefox() {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("firefox-esr"));
        if (program.isEmpty())
            QSKIP("firefox-esr is not installed (apt-get install firefox-esr)");
        // A profile where Firefox ESR makes new ones, saving its session every second instead
        // of every 15 s and skipping its first-run pages.
        const QString profile =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            QStringLiteral("/mozilla/firefox/tamsel.default");
        QVERIFY(QDir().mkpath(profile));
        QFile prefs(profile + QStringLiteral("/user.js"));
        QVERIFY(prefs.open(QIODevice::WriteOnly));
        prefs.write("user_pref(\"browser.sessionstore.interval\", 1000);\n"
                    "user_pref(\"browser.shell.checkDefaultBrowser\", false);\n"
                    "user_pref(\"browser.startup.homepage_override.mstone\", \"ignore\");\n"
                    "user_pref(\"browser.aboutwelcome.enabled\", false);\n"
                    "user_pref(\"datareporting.policy.dataSubmissionEnabled\", false);\n"
                    "user_pref(\"toolkit.telemetry.reportingpolicy.firstRun\", false);\n"
                    "user_pref(\"network.captive-portal-service.enabled\", false);\n"
                    "user_pref(\"network.connectivity-service.enabled\", false);\n");
        prefs.close();

        AppProcess app;
        startTamsel(app);
        Browser firefox;
        firefox.process.start(program, {QStringLiteral("--profile"), profile, m_pages.url("/")});
        QVERIFY2(waitWhileActive(app, coding, 90000).hasMatch(),
                 qPrintable(app.lines().join('\n')));

        Browser privateWindow;
        privateWindow.process.start(program,
                                    {QStringLiteral("--profile"), profile,
                                     QStringLiteral("--private-window"), m_pages.url("/private")});
        const QString id = waitForWindow(QStringLiteral("Quib private page"), 60000);
        QVERIFY(!id.isEmpty());
        const QString mood = moodAfterSwitchingTo(app, id);
        QVERIFY2(mood == QLatin1String("browsing"),
                 qPrintable(mood + QLatin1Char('\n') + app.lines().join(QLatin1Char('\n'))));
    }

    void chromium() {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (program.isEmpty())
            QSKIP("chromium is not installed (apt-get install chromium)");
        QStringList flags = {QStringLiteral("--no-first-run"),
                             QStringLiteral("--no-default-browser-check"),
                             QStringLiteral("--password-store=basic"),
                             QStringLiteral("--disable-gpu"),
                             QStringLiteral("--disable-background-networking"),
                             QStringLiteral("--disable-component-update")};
        // Its sandbox refuses to start as root.
        if (::geteuid() == 0)
            flags << QStringLiteral("--no-sandbox");

        AppProcess app;
        startTamsel(app);
        Browser chromium;
        chromium.process.start(program, flags + QStringList{m_pages.url("/")});
        // The page reaches History some seconds after it loaded.
        QVERIFY2(waitWhileActive(app, coding, 90000).hasMatch(),
                 qPrintable(app.lines().join('\n')));

        // The running browser opens the incognito window; its title names no private mode.
        Browser incognito;
        incognito.process.start(
            program, flags + QStringList{QStringLiteral("--incognito"), m_pages.url("/private")});
        const QString id = waitForWindow(QStringLiteral("Quib private page"), 60000);
        QVERIFY(!id.isEmpty());
        const QString mood = moodAfterSwitchingTo(app, id);
        QVERIFY2(mood == QLatin1String("browsing"),
                 qPrintable(mood + QLatin1Char('\n') + app.lines().join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestBrowsers)
#include "tst_browsers.moc"
