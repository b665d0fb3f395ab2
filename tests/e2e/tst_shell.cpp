// SPDX-License-Identifier: MIT
// The whole app in the user's hands: the tray kitten and its menu, the pet's menu, the two
// windows, reset, launch at login, a desktop without a tray, and `tamsel --verb`. Runs the
// real binary under the X session with a private session bus and, where a tray is wanted,
// trayer as an XEmbed tray.
#include "appprocess.h"
#include "privatebus.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <memory>

namespace {

// An XEmbed tray strip at the top right, as a panel would show one.
class Tray {
public:
    Tray() {
        m_process.start(QStringLiteral("trayer"),
                        {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                         QStringLiteral("right"), QStringLiteral("--widthtype"),
                         QStringLiteral("pixel"), QStringLiteral("--width"), QStringLiteral("100"),
                         QStringLiteral("--height"), QStringLiteral("24")});
        m_process.waitForStarted(5000);
        // The tray is there once it owns the system tray selection of the screen.
        for (int i = 0; i < 100 && !ready(); ++i)
            QTest::qWait(50);
    }
    ~Tray() {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }
    bool ready() const {
        return !runTool(QStringLiteral("xdotool"),
                        {QStringLiteral("search"), QStringLiteral("--classname"),
                         QStringLiteral("^trayer$")})
                    .isEmpty();
    }

private:
    QProcess m_process;
};

QRegularExpression line(const QString& pattern) {
    return QRegularExpression(pattern);
}

QString xdotool(const QStringList& args) {
    return runTool(QStringLiteral("xdotool"), args);
}

void keys(const QStringList& names) {
    xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")} +
            names);
}

// A click with `button` at (x, y) inside the window.
void clickIn(const QString& window, int x, int y, int button) {
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x),
             QString::number(y), QStringLiteral("click"), QString::number(button)});
}

QString windowNamed(const QString& name) {
    return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                    QStringLiteral("--name"), QStringLiteral("^%1$").arg(name)})
        .section(QLatin1Char('\n'), 0, 0);
}

QString panelWindow() {
    return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                    QStringLiteral("--name"), QStringLiteral("^Quib$")})
        .section(QLatin1Char('\n'), 0, 0);
}

// The app's small window inside the tray strip.
QString trayIconWindow(qint64 pid) {
    const QStringList ids =
        xdotool({QStringLiteral("search"), QStringLiteral("--pid"), QString::number(pid)})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& id : ids) {
        const QString info = runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
        const auto width = QRegularExpression(QStringLiteral("Width: (\\d+)")).match(info);
        if (info.contains(QLatin1String("IsViewable")) && width.hasMatch() &&
            width.captured(1).toInt() <= 32)
            return id;
    }
    return {};
}

} // namespace

class TestShell : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PrivateBus> m_bus;

    QProcessEnvironment environment() const {
        auto env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QUIB_INSTANCE"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus->address());
        return env;
    }

    // `tamsel ARGS` to its end: the exit code, and what it said on standard error.
    std::pair<int, QString> runTamsel(const QStringList& args) const {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(AppProcess::binary(), args);
        if (!p.waitForFinished(15000))
            p.kill();
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardError()) +
                                  QString::fromUtf8(p.readAllStandardOutput())};
    }

    static QString settingsFile() {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               QStringLiteral("/Tamsel/Tamsel.conf");
    }
    static QString memoryFile() {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               QStringLiteral("/Tamsel/memory.jsonl");
    }

    // Starts the app and waits until its pet is on screen and its commands are on the bus.
    static bool launch(AppProcess& app) {
        app.start();
        // The name is taken before the event loop runs, so before the first frame.
        return app.waitForLine(line(QStringLiteral("^CommandService.name = "))).hasMatch() &&
               app.waitForLine(line(QStringLiteral("^PetPanel.firstFrame$"))).hasMatch();
    }

    // Right-clicks the pet and waits for its menu.
    static QString openPetMenu(AppProcess& app) {
        const QString pet = panelWindow();
        clickIn(pet, 65, 60, 3);
        return app.waitForLine(line(QStringLiteral("^PetMenu.items = (.*)$"))).captured(1);
    }

private Q_SLOTS:
    void initTestCase() {
        m_bus = std::make_unique<PrivateBus>();
        QVERIFY(!m_bus->address().isEmpty());
    }
    void init() {
        QFile::remove(settingsFile());
        QFile::remove(memoryFile());
    }
    void cleanupTestCase() { m_bus.reset(); }

    void trayKittenMenusAndNibbet() {
        Tray tray;
        QVERIFY(tray.ready());
        AppProcess app(environment());
        QVERIFY(launch(app));
        // The tray icon comes once the pet is on the screen.
        QVERIFY(app.waitForLine(line(QStringLiteral("^StatusItem.available = true$"))).hasMatch());
        QString icon;
        QTRY_VERIFY_WITH_TIMEOUT(!(icon = trayIconWindow(app.process().processId())).isEmpty(),
                                 5000);

        clickIn(icon, 10, 10, 3);
        QCOMPARE(
            app.waitForLine(line(QStringLiteral("^StatusMenu.items = (.*)$"))).captured(1),
            QStringLiteral(
                "Nibbet: offline planner only — Set up a backend… | — | Open Nibbet… | Nibbet, "
                "say hi 👋 | — | Launch at Login | Let Clicks Through | Settings… | — | Check for "
                "Updates… | About Tamsel | Reset Quib… (start over) | Quit Tamsel"));
        keys({QStringLiteral("Escape")});

        // A left click opens Nibbet, an ordinary window in the taskbar while it is open.
        clickIn(icon, 10, 10, 1);
        QVERIFY(
            app.waitForLine(line(QStringLiteral("^App.activationPolicy = regular$"))).hasMatch());
        QVERIFY(app.waitForLine(line(QStringLiteral("^Window.shown = Nibbet$"))).hasMatch());
        QString nibbet;
        QTRY_VERIFY_WITH_TIMEOUT(!(nibbet = windowNamed(QStringLiteral("Nibbet"))).isEmpty(), 5000);
        const QString states = runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), nibbet,
                                                                 QStringLiteral("_NET_WM_STATE")});
        QVERIFY2(!states.contains(QLatin1String("SKIP_TASKBAR")), qPrintable(states));

        // Ctrl+Q in it quits the app.
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), nibbet});
        keys({QStringLiteral("ctrl+q")});
        QVERIFY(app.waitForExit(5000));
        QCOMPARE(app.process().exitCode(), 0);
    }

    void launchAtLoginFromTheTrayMenu() {
        Tray tray;
        AppProcess app(environment());
        QVERIFY(launch(app));
        QString icon;
        QTRY_VERIFY_WITH_TIMEOUT(!(icon = trayIconWindow(app.process().processId())).isEmpty(),
                                 5000);
        const QString entry =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            QStringLiteral("/autostart/tamsel.desktop");
        QFile::remove(entry);
        for (const bool expected : {true, false}) {
            clickIn(icon, 10, 10, 3);
            QVERIFY(app.waitForLine(line(QStringLiteral("^StatusMenu.items = "))).hasMatch());
            // Past the backend's state, Open Nibbet… and the hello.
            keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
                  QStringLiteral("Down"), QStringLiteral("Return")});
            QVERIFY(app.waitForLine(line(QStringLiteral("^LaunchAtLogin.enabled = %1$")
                                             .arg(expected ? "true" : "false")))
                        .hasMatch());
            QCOMPARE(QFile::exists(entry), expected);
        }
    }

    void petMenuChangesTheCursorModeAndTheCharacter() {
        AppProcess app(environment());
        QVERIFY(launch(app));
        QVERIFY(openPetMenu(app).startsWith(QStringLiteral(
            "Hide Quib | Roaming freely | Cursor > ([x] Neutral | Attract — comes")));
        // Cursor, then Attract, below the current Neutral.
        keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
              QStringLiteral("Right"), QStringLiteral("Down"), QStringLiteral("Return")});
        QVERIFY(
            app.waitForLine(line(QStringLiteral("^PetState.cursorMode = attract$"))).hasMatch());

        openPetMenu(app);
        keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
              QStringLiteral("Down"), QStringLiteral("Right"), QStringLiteral("Down"),
              QStringLiteral("Return")});
        QVERIFY(app.waitForLine(line(QStringLiteral("^Animator.clip = bo:"))).hasMatch());
        QCOMPARE(QSettings(settingsFile(), QSettings::IniFormat)
                     .value(QStringLiteral("tamsel.character"))
                     .toString(),
                 QStringLiteral("bo"));
    }

    void resetForgetsEverythingAndStartsANewCopy() {
        {
            QSettings settings(settingsFile(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("tamsel.petOrigin"), QStringLiteral("{300, 300}"));
            settings.setValue(QStringLiteral("quib.keepRoaming"), true);
        }
        QDir().mkpath(QFileInfo(memoryFile()).path());
        QFile memory(memoryFile());
        QVERIFY(memory.open(QIODevice::WriteOnly));
        memory.write("{\"id\":\"1\",\"ts\":1765000000,\"kind\":\"note\",\"content\":\"tea\"}\n");
        memory.close();

        AppProcess app(environment());
        QVERIFY(launch(app));
        const qint64 oldPid = app.process().processId();
        // No tray: the pet's menu carries the reset.
        const QString items = openPetMenu(app);
        QVERIFY2(items.contains(QStringLiteral("Reset Quib… (start over)")), qPrintable(items));
        keys({QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Return")});
        QVERIFY(
            app.waitForLine(line(QStringLiteral("^Alert.shown = Reset Tamsel\\?$"))).hasMatch());
        keys({QStringLiteral("Return")});
        QVERIFY(app.waitForLine(line(QStringLiteral("^App.relaunch = started$"))).hasMatch());
        QVERIFY(app.waitForExit(15000));

        // A new copy, its pet back in the corner.
        QString pet;
        qint64 newPid = 0;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(pet = panelWindow()).isEmpty() &&
                (newPid = xdotool({QStringLiteral("getwindowpid"), pet}).toLongLong()) != oldPid,
            15000);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QTRY_COMPARE_WITH_TIMEOUT(
            petWindowPosition(),
            std::optional(QPoint(available.right() + 1 - 130 - 20, available.top() + 8)), 5000);
        const QSettings settings(settingsFile(), QSettings::IniFormat);
        QVERIFY(!settings.contains(QStringLiteral("quib.keepRoaming")));
        QVERIFY(!settings.contains(QStringLiteral("tamsel.petOrigin")));
        QVERIFY(!QFileInfo(memoryFile()).exists() || QFileInfo(memoryFile()).size() == 0);

        const auto [code, said] = runTamsel({QStringLiteral("--quit")});
        QCOMPARE(code, 0);
        QTRY_VERIFY_WITH_TIMEOUT(panelWindow().isEmpty(), 5000);
    }

    void withoutATrayThePetMenuCarriesEverythingAndASecondStartShowsThePet() {
        AppProcess app(environment());
        QVERIFY(launch(app));
        // The tray icon comes once the pet is on the screen.
        QVERIFY(app.waitForLine(line(QStringLiteral("^StatusItem.available = false$"))).hasMatch());
        QVERIFY(openPetMenu(app).endsWith(
            QStringLiteral("Add Character…) | — | Nibbet: offline planner only — Set up a "
                           "backend… | — | Open Nibbet… | Nibbet, say hi 👋 | — | Launch at Login "
                           "| Let Clicks Through | Settings… | — | Check for Updates… | About "
                           "Tamsel | Reset Quib… (start over) | Quit Tamsel")));
        keys({QStringLiteral("Down"), QStringLiteral("Return")}); // Hide Quib
        QVERIFY(app.waitForLine(line(QStringLiteral("^PetState.isHidden = true$"))).hasMatch());
        QTRY_VERIFY_WITH_TIMEOUT(panelWindow().isEmpty(), 5000);

        const auto [code, said] = runTamsel({});
        QCOMPARE(code, 0);
        QVERIFY(app.waitForLine(line(QStringLiteral("^PetState.isHidden = false$"))).hasMatch());
        QTRY_VERIFY_WITH_TIMEOUT(!panelWindow().isEmpty(), 5000);
    }

    void everyCommandReachesTheRunningCopy() {
        AppProcess app(environment());
        QVERIFY(launch(app));
        const struct {
            QStringList args;
            QString trace;
        } verbs[] = {
            {{QStringLiteral("--hide")}, QStringLiteral("^PetState.isHidden = true$")},
            {{QStringLiteral("--show")}, QStringLiteral("^PetState.isHidden = false$")},
            {{QStringLiteral("--say-hi")}, QStringLiteral("^Rituals.fireNow$")},
            {{QStringLiteral("--panel"), QStringLiteral("plan my day")},
             QStringLiteral("^Window.shown = Nibbet$")},
            {{QStringLiteral("--add-character")}, QStringLiteral("^Window.shown = Add Character$")},
        };
        for (const auto& verb : verbs) {
            const auto [code, said] = runTamsel(verb.args);
            QVERIFY2(code == 0, qPrintable(said));
            QVERIFY2(app.waitForLine(line(verb.trace)).hasMatch(), qPrintable(verb.trace));
        }
        // Closing a window through the window manager (Alt+F4) does the bookkeeping.
        const QString addCharacter = windowNamed(QStringLiteral("Add Character"));
        QVERIFY(!addCharacter.isEmpty());
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), addCharacter});
        keys({QStringLiteral("alt+F4")});
        QVERIFY(
            app.waitForLine(line(QStringLiteral("^Window.closed = Add Character$"))).hasMatch());
        const QString nibbet = windowNamed(QStringLiteral("Nibbet"));
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), nibbet});
        keys({QStringLiteral("alt+F4")});
        QVERIFY(
            app.waitForLine(line(QStringLiteral("^App.activationPolicy = accessory$"))).hasMatch());

        const auto [code, said] = runTamsel({QStringLiteral("--quit")});
        QCOMPARE(code, 0);
        QVERIFY(app.waitForExit(5000));

        // With nothing running, --quit starts nothing and says so.
        const auto [none, message] = runTamsel({QStringLiteral("--quit")});
        QCOMPARE(none, 1);
        QVERIFY2(message.contains(QStringLiteral("Tamsel is not running")), qPrintable(message));
    }

    // A settings file cut short, with junk and every key of the wrong type: the app starts
    // with its defaults and its menus work.
    void aDamagedSettingsFileKeepsTheDefaults() {
        QDir().mkpath(QFileInfo(settingsFile()).path());
        QFile file(settingsFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[General]\n");
        for (const char* key :
             {"quib.keepRoaming", "quib.local.deviceId", "quib.local.userId", "quib.me.cursorMode",
              "quib.perception.enabled", "quib.perception.userExclusions", "quib.rituals.enabled",
              "quib.rituals.lastEvening", "quib.rituals.lastMorning", "tamsel.character",
              "tamsel.clickThrough", "tamsel.hideInFullscreen", "tamsel.petOrigin",
              "tamsel.updates.feedURL"})
            file.write(QByteArray(key) + "=@Variant(\\0\\0\\0\\x7f\\xff)\n");
        file.write("tamsel.petOrigin=@ByteArray(\\xff\\xfe)\n\x01\x02\xff[[=\ntamsel.charac");
        file.close();

        AppProcess app(environment());
        QVERIFY(launch(app));
        QVERIFY(openPetMenu(app).startsWith(QStringLiteral("Hide Quib | Roaming freely | Cursor > "
                                                           "([x] Neutral |")));
        keys({QStringLiteral("Escape")});
        // An unreadable place reads as the origin of the screen, where the pet is seen.
        const auto placed = petWindowPosition();
        QVERIFY(placed && QGuiApplication::primaryScreen()->geometry().contains(*placed));
        const auto [code, said] = runTamsel({QStringLiteral("--quit")});
        QCOMPARE(code, 0);
        QVERIFY(app.waitForExit(5000));
    }

    void helpAndBadArguments() {
        const auto [code, said] = runTamsel({QStringLiteral("--help")});
        QCOMPARE(code, 0);
        QVERIFY(said.contains(QStringLiteral("--panel [TEXT]")));
        const auto [bad, complaint] = runTamsel({QStringLiteral("--frobnicate")});
        QCOMPARE(bad, 2);
        QVERIFY(complaint.startsWith(QStringLiteral("tamsel: unknown argument: --frobnicate")));
    }
};

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
