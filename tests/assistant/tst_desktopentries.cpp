// SPDX-License-Identifier: MIT
#include "assistant/localactionrunner.h"
#include "platform/desktopentries.h"
#include "platform/fake/manualscheduler.h"
#include "platform/linux/systemlocalpermissionchecker.h"
#include "platform/linux/workspaceactionexecutor.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The user's applications folder: every test runs with a private, empty XDG_DATA_HOME.
QString userApplications() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/applications");
}

void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

QByteArray entry(const QByteArray& name, const QByteArray& exec, const QByteArray& extra = {}) {
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nName[de]=Anders\nExec=" + exec +
           "\n" + extra;
}
} // namespace

class TestDesktopEntries : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        QDir(userApplications()).removeRecursively();
        writeFile(userApplications() + QStringLiteral("/org.tamsel.Editor.desktop"),
                  entry("Tamsel Text Editor", "tamsel-editor %F"));
        writeFile(userApplications() + QStringLiteral("/tamsel/sketch.desktop"),
                  entry("Sketch Pad", "sketch"));
        writeFile(userApplications() + QStringLiteral("/tamsel-gone.desktop"),
                  entry("Gone App", "gone", "Hidden=true\n"));
        writeFile(userApplications() + QStringLiteral("/tamsel-link.desktop"),
                  "[Desktop Entry]\nType=Link\nName=Some Link\nURL=https://example.org\n");
        writeFile(userApplications() + QStringLiteral("/tamsel-notes.desktop"),
                  entry("Tamsel Notes", "notes"));
    }

    void lookup_data() {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("byId");   // file name found by findApplication, or empty
        QTest::addColumn<QString>("byName"); // file name found by name, or empty

        QTest::newRow("id") << "org.tamsel.Editor"
                            << "org.tamsel.Editor.desktop"
                            << "org.tamsel.Editor.desktop";
        QTest::newRow("id with suffix") << "org.tamsel.Editor.desktop"
                                        << "org.tamsel.Editor.desktop"
                                        << "org.tamsel.Editor.desktop";
        QTest::newRow("id in a subfolder") << "tamsel-sketch"
                                           << "sketch.desktop" << QString();
        // findApplication finds by every word people use (findsApplicationsByTheWordsPeopleUse).
        QTest::newRow("name") << "Tamsel Text Editor"
                              << "org.tamsel.Editor.desktop"
                              << "org.tamsel.Editor.desktop";
        QTest::newRow("name ignoring case") << "tamsel notes"
                                            << "tamsel-notes.desktop"
                                            << "tamsel-notes.desktop";
        QTest::newRow("localised name is not the name") << "Anders" << QString() << QString();
        QTest::newRow("hidden entry") << "tamsel-gone" << QString() << QString();
        QTest::newRow("link entry") << "Some Link" << QString() << QString();
        QTest::newRow("slash refused") << "tamsel/sketch" << QString() << QString();
        QTest::newRow("path refused") << "../applications/tamsel-notes" << QString() << QString();
        QTest::newRow("absolute path refused")
            << userApplications() + QStringLiteral("/tamsel-notes.desktop") << QString()
            << QString();
    }

    void lookup() {
        QFETCH(QString, request);
        QFETCH(QString, byId);
        QFETCH(QString, byName);
        WorkspaceActionExecutor executor;
        const auto id = executor.findApplication(request);
        const auto name = executor.applicationNamed(request);
        QCOMPARE(id ? id->section(QLatin1Char('/'), -1) : QString(), byId);
        QCOMPARE(name ? name->section(QLatin1Char('/'), -1) : QString(), byName);
    }

    // The words people use for an application, over desktop entries as Debian and Flathub ship
    // them (abridged to the keys that matter; other groups and localised keys kept to show
    // they are passed over).
    void findsApplicationsByTheWordsPeopleUse_data() {
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("found"); // desktop id, or empty
        QTest::addColumn<int>("candidates");
        QTest::newRow("Firefox is Firefox ESR") << "Firefox"
                                                << "firefox-esr.desktop" << 1;
        QTest::newRow("firefox, lower case") << "firefox"
                                             << "firefox-esr.desktop" << 1;
        QTest::newRow("the whole name") << "Firefox ESR"
                                        << "firefox-esr.desktop" << 1;
        QTest::newRow("the desktop id") << "firefox-esr"
                                        << "firefox-esr.desktop" << 1;
        QTest::newRow("Chromium by id") << "chromium"
                                        << "chromium.desktop" << 1;
        QTest::newRow("Chromium, capitalised") << "Chromium"
                                               << "chromium.desktop" << 1;
        QTest::newRow("the executable") << "gnome-calculator"
                                        << "org.gnome.Calculator.desktop" << 1;
        QTest::newRow("Calculator by name") << "calculator"
                                            << "org.gnome.Calculator.desktop" << 1;
        QTest::newRow("a keyword") << "arithmetic"
                                   << "org.gnome.Calculator.desktop" << 1;
        QTest::newRow("StartupWMClass") << "kcalc-window"
                                        << "org.kde.kcalc.desktop" << 1;
        QTest::newRow("KCalc") << "kcalc"
                               << "org.kde.kcalc.desktop" << 1;
        // The generic name fits both browsers: the first is opened, and the card says there
        // were several.
        QTest::newRow("generic name") << "web browser"
                                      << "chromium.desktop" << 2;
        QTest::newRow("Flatpak id's last part") << "inkscape"
                                                << "org.inkscape.Inkscape.desktop" << 1;
        QTest::newRow("Flatpak id") << "org.inkscape.Inkscape"
                                    << "org.inkscape.Inkscape.desktop" << 1;
        QTest::newRow("a localised name is not the name") << "Rechner" << QString() << 0;
        QTest::newRow("part of a word is no match") << "Fire" << QString() << 0;
        QTest::newRow("nothing") << "Safari" << QString() << 0;
        QTest::newRow("slash refused") << "usr/bin/chromium" << QString() << 0;
    }
    void findsApplicationsByTheWordsPeopleUse() {
        QFETCH(QString, words);
        QFETCH(QString, found);
        QFETCH(int, candidates);
        QTemporaryDir system;
        const QString dir = system.path();
        writeFile(dir + QStringLiteral("/firefox-esr.desktop"),
                  "[Desktop Entry]\nName=Firefox ESR\nName[de]=Firefox ESR\n"
                  "Comment=Browse the World Wide Web\nGenericName=Web Browser\n"
                  "GenericName[de]=Webbrowser\nX-GNOME-FullName=Firefox ESR Web Browser\n"
                  "Exec=/usr/lib/firefox-esr/firefox-esr %u\nTerminal=false\n"
                  "X-MultipleArgs=false\nType=Application\nIcon=firefox-esr\n"
                  "Categories=Network;WebBrowser;\nMimeType=text/html;x-scheme-handler/http;\n"
                  "StartupWMClass=firefox-esr\nStartupNotify=true\n");
        writeFile(dir + QStringLiteral("/chromium.desktop"),
                  "[Desktop Entry]\nVersion=1.0\nName=Chromium Web Browser\n"
                  "GenericName=Web Browser\nComment=Access the Internet\n"
                  "Exec=/usr/bin/chromium %U\nTerminal=false\nX-MultipleArgs=false\n"
                  "Type=Application\nIcon=chromium\nCategories=Network;WebBrowser;\n"
                  "MimeType=text/html;x-scheme-handler/http;\nStartupWMClass=chromium\n"
                  "StartupNotify=true\nKeywords=browser\n\n[Desktop Action NewWindow]\n"
                  "Name=Open a New Window\nExec=/usr/bin/chromium\n");
        writeFile(dir + QStringLiteral("/org.gnome.Calculator.desktop"),
                  "[Desktop Entry]\nName=Calculator\nName[de]=Rechner\n"
                  "Comment=Perform arithmetic, scientific or financial calculations\n"
                  "Keywords=calculation;arithmetic;scientific;financial;\n"
                  "Keywords[de]=Rechnen;\nExec=gnome-calculator\nIcon=org.gnome.Calculator\n"
                  "Terminal=false\nType=Application\nStartupNotify=true\n"
                  "Categories=GNOME;GTK;Utility;Calculator;\nDBusActivatable=true\n");
        writeFile(dir + QStringLiteral("/org.kde.kcalc.desktop"),
                  "[Desktop Entry]\nName=KCalc\nGenericName=Scientific Calculator\n"
                  "Exec=kcalc -qwindowtitle %c\nIcon=accessories-calculator\nType=Application\n"
                  "Terminal=false\nStartupWMClass=kcalc-window\n"
                  "Categories=Qt;KDE;Utility;Calculator;\nKeywords=calc;\n");
        writeFile(dir + QStringLiteral("/org.inkscape.Inkscape.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Inkscape\n"
                  "GenericName=Vector Graphics Editor\n"
                  "Exec=/usr/bin/flatpak run --branch=stable --arch=x86_64 --command=inkscape "
                  "--file-forwarding org.inkscape.Inkscape @@ %F @@\nIcon=org.inkscape.Inkscape\n"
                  "X-Flatpak=org.inkscape.Inkscape\n");
        const DesktopEntries entries({dir}, {});
        const QList<DesktopEntry> matches = entries.matching(words);
        QCOMPARE(matches.isEmpty() ? QString() : matches.first().id, found);
        QCOMPARE(int(matches.size()), candidates);
    }

    // The same on this machine's own entries, where Debian's browsers are installed.
    void findsThisMachinesBrowsers() {
        const QString system = QStringLiteral("/usr/share/applications");
        if (!QFile::exists(system + QStringLiteral("/firefox-esr.desktop")))
            QSKIP("firefox-esr is not installed");
        const DesktopEntries entries({system}, {});
        QCOMPARE(entries.matching(QStringLiteral("Firefox")).value(0).id,
                 QStringLiteral("firefox-esr.desktop"));
        if (QFile::exists(system + QStringLiteral("/chromium.desktop")))
            QCOMPARE(entries.matching(QStringLiteral("Chromium")).value(0).id,
                     QStringLiteral("chromium.desktop"));
    }

    void earlierFolderMasksTheSameId() {
        QTemporaryDir system;
        writeFile(system.path() + QStringLiteral("/tamsel-notes.desktop"),
                  entry("Old Notes", "old"));
        writeFile(system.path() + QStringLiteral("/tamsel-extra.desktop"), entry("Extra", "extra"));
        const DesktopEntries entries({userApplications(), system.path()}, {});
        QCOMPARE(entries.findById(QStringLiteral("tamsel-notes"))->name,
                 QStringLiteral("Tamsel Notes"));
        QVERIFY(!entries.findByName(QStringLiteral("Old Notes")));
        QCOMPARE(entries.findById(QStringLiteral("tamsel-extra"))->path,
                 system.path() + QStringLiteral("/tamsel-extra.desktop"));
    }

    void execLine_data() {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QStringList>("arguments"); // empty: refused

        QTest::newRow("file codes dropped") << "editor %U --new" << QStringList{"editor", "--new"};
        QTest::newRow("every file code") << "a %f %F %u %U %d %D %n %N %v %m" << QStringList{"a"};
        QTest::newRow("percent sign") << "a 100%%" << QStringList{"a", "100%"};
        QTest::newRow("name, icon and file")
            << "a --title %c %i --from=%k"
            << QStringList{"a", "--title", "Ed", "--icon", "ed-icon", "--from=/x/ed.desktop"};
        QTest::newRow("quoted with blanks")
            << "\"/opt/My App/run\" \"two words\"" << QStringList{"/opt/My App/run", "two words"};
        QTest::newRow("escapes in quotes") << "a \"say \\\"hi\\\" \\$HOME \\\\ \\`x\\`\""
                                           << QStringList{"a", "say \"hi\" $HOME \\ `x`"};
        QTest::newRow("shell characters stay arguments")
            << "a ; rm -rf ~ && b | c $(d)"
            << QStringList{"a", ";", "rm", "-rf", "~", "&&", "b", "|", "c", "$(d)"};
        QTest::newRow("unterminated quote") << "a \"b" << QStringList{};
        QTest::newRow("only a field code") << "%U" << QStringList{};
    }

    void execLine() {
        QFETCH(QString, exec);
        QFETCH(QStringList, arguments);
        const auto got = DesktopEntry::execArguments(
            exec, QStringLiteral("Ed"), QStringLiteral("ed-icon"), QStringLiteral("/x/ed.desktop"));
        QCOMPARE(got.value_or(QStringList{}), arguments);
    }

    void valueEscapesAreReadBeforeExecQuoting() {
        writeFile(userApplications() + QStringLiteral("/tamsel-esc.desktop"),
                  entry("Esc", "a \"b\\\\\\\\c\" d\\se"));
        const auto e = DesktopEntries().findById(QStringLiteral("tamsel-esc"));
        QVERIFY(e);
        QCOMPARE(DesktopEntry::execArguments(e->exec, e->name, e->icon, e->path).value(),
                 (QStringList{"a", "b\\c", "d", "e"}));
    }

    // The whole road through the runner: found by name, started without a shell.
    void approvedOpenAppLaunchesTheEntry() {
        QTemporaryDir out;
        const QString marker = out.path() + QStringLiteral("/launched; echo pwned");
        writeFile(userApplications() + QStringLiteral("/tamsel-touch.desktop"),
                  entry("Touch Thing", "/usr/bin/touch \"" + marker.toUtf8() + "\" %U"));
        ManualScheduler clock;
        SystemLocalPermissionChecker permissions;
        WorkspaceActionExecutor executor;
        LocalActionRunner runner(permissions, executor, clock);
        const QUuid id = QUuid::createUuid();
        const NibbetCommandEnvelope e{
            1,
            id,
            QStringLiteral("K"),
            id,
            id,
            id,
            id,
            std::nullopt,
            QStringLiteral("open_app"),
            NibbetRiskLevel::low,
            QStringLiteral("local.open_app"),
            {{QStringLiteral("bundle_id_or_name"),
              NibbetJSONValue::string(QStringLiteral("  Touch Thing  "))}},
            clock.wallTime().addSecs(60),
            clock.wallTime(),
            std::nullopt};
        const NibbetCommandResult r = QCoro::waitFor(
            runner.run(e, NibbetApprovalProof{id, NibbetCommandStatus::approved, {}}));
        QCOMPARE(r.status, NibbetCommandStatus::succeeded);
        QTRY_VERIFY(QFile::exists(marker));
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{"launched; echo pwned"});
    }

    void messagesPermissionFollowsTheSmsHandler() {
        SystemLocalPermissionChecker checker;
        const QString messages = QStringLiteral("automation:Messages");
        QVERIFY(!DesktopEntries().hasSchemeHandler(QStringLiteral("tamsel-test")));

        writeFile(
            userApplications() + QStringLiteral("/tamsel-sms.desktop"),
            entry("Texter", "texter %u", "MimeType=text/plain;x-scheme-handler/tamsel-test;\n"));
        QVERIFY(DesktopEntries().hasSchemeHandler(QStringLiteral("tamsel-test")));

        // A removed association takes the handler away again.
        writeFile(userApplications() + QStringLiteral("/mimeapps.list"),
                  "[Removed Associations]\nx-scheme-handler/tamsel-test=tamsel-sms.desktop;\n");
        QVERIFY(!DesktopEntries().hasSchemeHandler(QStringLiteral("tamsel-test")));

        // An added association names a handler that does not list the scheme itself.
        writeFile(userApplications() + QStringLiteral("/mimeapps.list"),
                  "[Added Associations]\nx-scheme-handler/sms=tamsel-notes.desktop;\n");
        QVERIFY(checker.isGranted(messages));
        QVERIFY(!checker.isGranted(QStringLiteral("automation:Mail")));
    }
};

QTEST_GUILESS_MAIN(TestDesktopEntries)
#include "tst_desktopentries.moc"
