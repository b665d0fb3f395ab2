// SPDX-License-Identifier: MIT
#include "platform/linux/busworkspace.h"
#include "testsupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

// Reports reach the workspace over a private bus, as from KWin's script: only the trusted
// connection may set the front application.
class TestBusWorkspace : public QObject {
    Q_OBJECT

    QProcess m_daemon;
    QString m_address;

    QDBusConnection connection(const QString& name) {
        return QDBusConnection::connectToBus(m_address, name);
    }

    static bool report(QDBusConnection& from, const QString& to, const QStringList& window) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            to, QString::fromLatin1(BusWorkspace::path), QStringLiteral("org.tamsel.FrontWindow"),
            QStringLiteral("Activated"));
        call.setArguments({window.value(0), window.value(1), window.value(2)});
        QDBusPendingCall pending = from.asyncCall(call);
        return QTest::qWaitFor([&] { return pending.isFinished(); }, 5000) && !pending.isError();
    }

private Q_SLOTS:
    void initTestCase() {
        QString whyNot;
        if (!startPrivateBus(m_daemon, &m_address, &whyNot))
            QSKIP(qPrintable(whyNot));
    }

    void cleanupTestCase() {
        m_daemon.terminate();
        m_daemon.waitForFinished(3000);
    }

    void reports_data() {
        QTest::addColumn<bool>("fromTrusted");
        QTest::addColumn<QStringList>("window");
        QTest::addColumn<QString>("active");
        QTest::newRow("the trusted sender sets the front app")
            << true << QStringList{"code", "Code", "main.cpp"} << "code";
        QTest::newRow("a native window: its app id in both fields")
            << true << QStringList{"org.example.code", "org.example.code", "x"}
            << "org.example.code";
        QTest::newRow("nothing in focus") << true << QStringList{"", "", ""} << "";
        QTest::newRow("anyone else is ignored")
            << false << QStringList{"code", "Code", "main.cpp"} << "";
    }

    void reports() {
        QFETCH(bool, fromTrusted);
        QFETCH(QStringList, window);
        QFETCH(QString, active);
        const QString tag = QString::fromUtf8(QTest::currentDataTag());
        QDBusConnection app = connection(QStringLiteral("app ") + tag);
        QDBusConnection trusted = connection(QStringLiteral("trusted ") + tag);
        QDBusConnection stranger = connection(QStringLiteral("stranger ") + tag);
        BusWorkspace workspace(app, trusted.baseService());
        QSignalSpy activated(&workspace, &Workspace::activeApplicationChanged);

        QVERIFY(report(fromTrusted ? trusted : stranger, app.baseService(), window));
        const auto front = workspace.activeApplication();
        QCOMPARE(front ? front->appId.value_or(QString()) : QString(), active);
        QCOMPARE(activated.count(), active.isEmpty() ? 0 : 1);
        if (!active.isEmpty())
            QCOMPARE(workspace.frontWindow()->title, window.value(2));
    }
};

QTEST_GUILESS_MAIN(TestBusWorkspace)
#include "tst_busworkspace.moc"
