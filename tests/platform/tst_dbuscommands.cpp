// SPDX-License-Identifier: MIT
// The running copy's command service and the client of `tamsel --verb`, on a private bus.
#include "platform/linux/dbuscommandclient.h"
#include "platform/linux/dbuscommandservice.h"
#include "privatebus.h"

#include <QDBusConnectionInterface>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using Verb = AppCommand::Verb;

class TestDBusCommands : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PrivateBus> m_bus;
    int m_connections = 0;

    QDBusConnection connect() {
        return QDBusConnection::connectToBus(m_bus->address(),
                                             QStringLiteral("c%1").arg(++m_connections));
    }

    // Sends `command`; answers whether it was delivered.
    bool send(const AppCommand& command, int patienceMs = 3000, QString* error = nullptr) {
        DBusCommandClient client(connect());
        QSignalSpy finished(&client, &DBusCommandClient::finished);
        client.send(command, patienceMs);
        if (!finished.wait(patienceMs + 6000))
            return false;
        if (error)
            *error = finished.first().at(1).toString();
        return finished.first().at(0).toBool();
    }

private Q_SLOTS:
    void initTestCase() {
        m_bus = std::make_unique<PrivateBus>();
        QVERIFY2(!m_bus->address().isEmpty(), "dbus-daemon did not start");
    }
    void cleanupTestCase() { m_bus.reset(); }

    void everyVerbReachesTheRunningCopy_data() {
        QTest::addColumn<int>("verb");
        QTest::addColumn<QString>("text");
        QTest::newRow("panel") << int(Verb::panel) << QString();
        QTest::newRow("panel with text") << int(Verb::panel) << QStringLiteral("plan my day ☕");
        QTest::newRow("add character") << int(Verb::addCharacter) << QString();
        QTest::newRow("say hi") << int(Verb::sayHi) << QString();
        QTest::newRow("show") << int(Verb::show) << QString();
        QTest::newRow("hide") << int(Verb::hide) << QString();
        QTest::newRow("quit") << int(Verb::quit) << QString();
        // A plain second start asks the running copy to show the pet.
        QTest::newRow("no verb shows") << int(Verb::none) << QString();
    }
    void everyVerbReachesTheRunningCopy() {
        QFETCH(int, verb);
        QFETCH(QString, text);
        QList<AppCommand> received;
        DBusCommandService service(connect(), [&](const AppCommand& c) { received << c; });
        QVERIFY(service.registerOnBus());
        QVERIFY(service.ownsName());

        const AppCommand sent{Verb(verb), text.isNull() ? std::nullopt : std::optional(text)};
        QVERIFY(send(sent));
        QCOMPARE(received.size(), 1);
        QCOMPARE(int(received.first().verb), verb == int(Verb::none) ? int(Verb::show) : verb);
        QCOMPARE(received.first().text, sent.text);
    }

    // A shortcut daemon's call asks for no reply and its sender may be gone before the
    // command is read.
    void aCallWithoutReplyFromAGoneSenderIsDelivered() {
        QList<AppCommand> received;
        DBusCommandService service(connect(), [&](const AppCommand& c) { received << c; });
        QVERIFY(service.registerOnBus());

        QString senderName;
        {
            QDBusConnection sender = connect();
            senderName = sender.name();
            const QDBusMessage hide = QDBusMessage::createMethodCall(
                DBusCommandService::serviceName, DBusCommandService::objectPath,
                DBusCommandService::interfaceName, QStringLiteral("Hide"));
            QVERIFY(sender.send(hide));
            // The bus answers in order, so once this returns it has passed the call on.
            QVERIFY(sender.interface()->isServiceRegistered(DBusCommandService::serviceName));
        }
        QDBusConnection::disconnectFromBus(senderName);
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 5000);
        QCOMPARE(int(received.first().verb), int(Verb::hide));
    }

    void noRunningCopySaysSo() {
        QString error;
        QVERIFY(!send(AppCommand{Verb::show}, 200, &error));
        QCOMPARE(error, QStringLiteral("Tamsel is not running"));
    }

    void aCopyThatIsStillStartingGetsTheCommand() {
        QList<AppCommand> received;
        DBusCommandService service(connect(), [&](const AppCommand& c) { received << c; });
        DBusCommandClient client(connect());
        QSignalSpy finished(&client, &DBusCommandClient::finished);
        client.send(AppCommand{Verb::sayHi}, 5000);
        QVERIFY(service.registerOnBus());
        QVERIFY(finished.wait(8000));
        QVERIFY(finished.first().at(0).toBool());
        QCOMPARE(received.size(), 1);
    }

    void theNameIsTakenOnceTheOldCopyLetsGo() {
        auto old = std::make_unique<DBusCommandService>(connect(), [](const AppCommand&) {});
        QVERIFY(old->registerOnBus());
        QDBusConnection newConnection = connect();
        DBusCommandService fresh(newConnection, [](const AppCommand&) {});
        QVERIFY(fresh.registerOnBus());
        QVERIFY(!fresh.ownsName());
        old.reset();
        QTRY_VERIFY_WITH_TIMEOUT(fresh.ownsName(), 5000);
    }

    void noBusIsNoDelivery() {
        DBusCommandService service(QDBusConnection(QStringLiteral("none")),
                                   [](const AppCommand&) {});
        QVERIFY(!service.registerOnBus());
        DBusCommandClient client(QDBusConnection(QStringLiteral("none")));
        QSignalSpy finished(&client, &DBusCommandClient::finished);
        client.send(AppCommand{Verb::show});
        QVERIFY(finished.wait(2000));
        QVERIFY(!finished.first().at(0).toBool());
    }
};

QTEST_GUILESS_MAIN(TestDBusCommands)
#include "tst_dbuscommands.moc"
