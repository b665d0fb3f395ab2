// SPDX-License-Identifier: MIT
// The keyring where no Secret Service answers (none running, none to start on demand): every
// call says so at once instead of waiting, so the settings window can offer the file.
#include "platform/linux/keychainsecretstore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestNoSecretService : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QProcess m_bus;

private Q_SLOTS:
    void initTestCase() {
        // A session bus with no service folders: nothing is started on demand, so no keyring
        // answers (the desktop's session bus would start GNOME Keyring where installed).
        const QString config = m_dir.filePath(QStringLiteral("session.conf"));
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<busconfig>\n"
                   "  <type>session</type>\n"
                   "  <listen>unix:tmpdir=/tmp</listen>\n"
                   "  <policy context=\"default\">\n"
                   "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                   "    <allow eavesdrop=\"true\"/>\n"
                   "    <allow own=\"*\"/>\n"
                   "  </policy>\n"
                   "</busconfig>\n");
        file.close();
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                     QStringLiteral("--print-address=1")});
        if (!m_bus.waitForReadyRead(5000))
            QSKIP("no private D-Bus bus (apt-get install dbus)");
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.readLine().trimmed());
    }

    void cleanupTestCase() {
        m_bus.terminate();
        m_bus.waitForFinished(3000);
    }

    void everyCallSaysSo() {
        KeychainSecretStore store(QStringLiteral("Tamsel test"));
        QElapsedTimer timer;
        timer.start();
        const auto failed =
            QCoro::waitFor(store.write(QStringLiteral("backend-key"), QStringLiteral("k")));
        QVERIFY(failed);
        const SecretStore::Read read = QCoro::waitFor(store.read(QStringLiteral("backend-key")));
        QVERIFY(read.unavailable);
        QCOMPARE(read.value, std::nullopt);
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    }
};

QTEST_GUILESS_MAIN(TestNoSecretService)
#include "tst_nosecretservice.moc"
