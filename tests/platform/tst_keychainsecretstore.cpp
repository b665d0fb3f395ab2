// SPDX-License-Identifier: MIT
// The keyring with a real Secret Service: GNOME Keyring, started unlocked on the test's own
// session bus, stores the backend's key and secret, and a store made afresh (as the next run
// makes it) reads them back.
#include "platform/linux/keychainsecretstore.h"
#include "privatebus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

class TestKeychainSecretStore : public QObject {
    Q_OBJECT

    std::unique_ptr<PrivateBus> m_bus;
    QProcess m_keyring;

private Q_SLOTS:
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
            QSKIP("gnome-keyring-daemon is not installed (apt-get install gnome-keyring)");
        m_bus = std::make_unique<PrivateBus>();
        if (m_bus->address().isEmpty())
            QSKIP(qPrintable(m_bus->whyNot()));
        // Both the keyring and the library find the bus here; nothing reaches the desktop's.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().toUtf8());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        m_keyring.setProcessEnvironment(environment);
        // A password on standard input makes the login keyring and unlocks it.
        m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
                        {QStringLiteral("--unlock"), QStringLiteral("--foreground"),
                         QStringLiteral("--components=secrets")});
        QVERIFY(m_keyring.waitForStarted());
        m_keyring.write("tamsel-test");
        m_keyring.closeWriteChannel();
        QDBusConnection bus =
            QDBusConnection::connectToBus(m_bus->address(), QStringLiteral("keyring-watch"));
        QTRY_VERIFY_WITH_TIMEOUT(
            bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(
            QFile::exists(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                          QStringLiteral("/keyrings/login.keyring")),
            10000);
    }

    void cleanupTestCase() {
        m_keyring.terminate();
        m_keyring.waitForFinished(3000);
    }

    void storesAndReadsBack() {
        const QString secret = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef");
        {
            KeychainSecretStore store(QStringLiteral("Tamsel test"));
            const auto failed =
                QCoro::waitFor(store.write(QStringLiteral("backend-secret"), secret));
            QVERIFY2(!failed, qPrintable(failed.value_or(QString())));
        }
        KeychainSecretStore next(QStringLiteral("Tamsel test"));
        const SecretStore::Read read = QCoro::waitFor(next.read(QStringLiteral("backend-secret")));
        QVERIFY(!read.unavailable);
        QCOMPARE(read.value, std::optional(secret));

        QCOMPARE(QCoro::waitFor(next.remove(QStringLiteral("backend-secret"))), std::nullopt);
        const SecretStore::Read gone = QCoro::waitFor(next.read(QStringLiteral("backend-secret")));
        QVERIFY(!gone.unavailable);
        QCOMPARE(gone.value, std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestKeychainSecretStore)
#include "tst_keychainsecretstore.moc"
