// SPDX-License-Identifier: MIT
#include "platform/linux/xdgautostart.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestXdgAutostart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void toggleWritesAndRemovesTheEntry() {
        QTemporaryDir home;
        const QString dir = home.filePath(QStringLiteral("config/autostart"));
        XdgAutostart autostart(dir, QStringLiteral("/usr/bin/tamsel"));
        QVERIFY(!autostart.isEnabled());
        QCOMPARE(autostart.enable(), std::nullopt); // makes the missing folder too
        QVERIFY(autostart.isEnabled());
        QCOMPARE(autostart.entryPath(), dir + QStringLiteral("/tamsel.desktop"));
        QCOMPARE(autostart.enable(), std::nullopt);
        QCOMPARE(autostart.disable(), std::nullopt);
        QVERIFY(!autostart.isEnabled());
        QCOMPARE(autostart.disable(), std::nullopt); // nothing to remove is no failure
    }

    void defaultFolderFollowsXdgConfigHome() {
        QCOMPARE(XdgAutostart::defaultDir(),
                 qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart"));
    }

    void aFolderThatCannotBeWrittenIsAReason() {
        // A file where the folder should be stops even root.
        QTemporaryDir home;
        const QString dir = home.filePath(QStringLiteral("autostart"));
        QFile blocker(dir);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        XdgAutostart blocked(dir, QStringLiteral("/usr/bin/tamsel"));
        const auto error = blocked.enable();
        QVERIFY(error);
        QVERIFY2(error->contains(dir), qPrintable(*error));
        QVERIFY(!blocked.isEnabled());
    }

    void anyProgramPathMakesAValidEntry_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("execLine");
        QTest::newRow("plain") << "/usr/bin/tamsel"
                               << "Exec=\"/usr/bin/tamsel\"";
        QTest::newRow("spaces") << "/opt/my apps/tamsel"
                                << "Exec=\"/opt/my apps/tamsel\"";
        QTest::newRow("shell characters") << "/tmp/a\"b`c$d\\e/tamsel"
                                          << "Exec=\"/tmp/a\\\\\"b\\\\`c\\\\$d\\\\\\\\e/tamsel\"";
        QTest::newRow("field code") << "/tmp/100%u/tamsel"
                                    << "Exec=\"/tmp/100%%u/tamsel\"";
    }
    void anyProgramPathMakesAValidEntry() {
        QFETCH(QString, program);
        QFETCH(QString, execLine);
        const QByteArray text = XdgAutostart::entryText(program);
        QVERIFY2(text.contains(execLine.toUtf8() + '\n'), text.constData());

        const QString validator =
            QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (validator.isEmpty())
            QSKIP("desktop-file-validate is not installed");
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("tamsel.desktop")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        QProcess validate;
        validate.start(validator, {file.fileName()});
        QVERIFY(validate.waitForFinished(10000));
        const QString output = QString::fromUtf8(validate.readAll());
        QVERIFY2(validate.exitCode() == 0 && !output.contains(QLatin1String("error")),
                 qPrintable(output));
    }
};

QTEST_GUILESS_MAIN(TestXdgAutostart)
#include "tst_xdgautostart.moc"
