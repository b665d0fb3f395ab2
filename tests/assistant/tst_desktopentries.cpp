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
        QTest::addColumn<QString>("byId");   // file name found by id, or empty
        QTest::addColumn<QString>("byName"); // file name found by name, or empty

        QTest::newRow("id") << "org.tamsel.Editor"
                            << "org.tamsel.Editor.desktop"
                            << "org.tamsel.Editor.desktop";
        QTest::newRow("id with suffix") << "org.tamsel.Editor.desktop"
                                        << "org.tamsel.Editor.desktop"
                                        << "org.tamsel.Editor.desktop";
        QTest::newRow("id in a subfolder") << "tamsel-sketch"
                                           << "sketch.desktop" << QString();
        QTest::newRow("name") << "Tamsel Text Editor" << QString() << "org.tamsel.Editor.desktop";
        QTest::newRow("name ignoring case")
            << "tamsel notes" << QString() << "tamsel-notes.desktop";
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
