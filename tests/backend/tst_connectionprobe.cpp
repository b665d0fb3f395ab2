// SPDX-License-Identifier: MIT
// "Test connection": what each far end is told apart as, against stand-ins for every failure
// and against tamsel-backend itself.
#include "backend/connectionprobe.h"
#include "platform/fake/manualscheduler.h"
#include "platform/timerscheduler.h"
#include "testbackend.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>

namespace {

const QString key = QStringLiteral("test-key");
const QString secret = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef");

int freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

} // namespace

class TestConnectionProbe : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void standIns_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("hangUp");
        QTest::addColumn<ConnectionProbe::Outcome>("expected");
        using O = ConnectionProbe::Outcome;
        QTest::newRow("refuses the empty check-in: a Tamsel backend")
            << 400 << QByteArray(R"({"error":"kind must be a string"})") << false << O::connected;
        QTest::newRow("answers the check-in")
            << 200 << QByteArray(R"({"message":"Hi"})") << false << O::connected;
        QTest::newRow("401") << 401 << QByteArray(R"({"error":"no"})") << false
                             << O::wrongCredentials;
        QTest::newRow("403, not JSON")
            << 403 << QByteArray("Forbidden") << false << O::wrongCredentials;
        QTest::newRow("a web server's 404 page")
            << 404 << QByteArray("<html>Not Found</html>") << false << O::notTamsel;
        QTest::newRow("200 with some other JSON")
            << 200 << QByteArray(R"({"status":"ok"})") << false << O::notTamsel;
        QTest::newRow("400 that is not our error form")
            << 400 << QByteArray("Bad Request") << false << O::notTamsel;
        QTest::newRow("hangs up") << 0 << QByteArray() << true << O::unreachable;
    }
    void standIns() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, hangUp);
        QFETCH(ConnectionProbe::Outcome, expected);
        TestBackend backend;
        TestBackend::Response response = TestBackend::answer(body, status);
        response.hangUp = hangUp;
        backend.setFallback(response);
        TimerScheduler scheduler;
        const ConnectionProbe::Result result = QCoro::waitFor(
            ConnectionProbe::run(BackendSettings(backend.baseUrl(), key, secret), scheduler));
        QCOMPARE(result.outcome, expected);
        QVERIFY(!result.text.isEmpty());
        // One cheap request (Qt sends it again once when the first connection is hung up on),
        // with the key and the secret as every feature sends them.
        QCOMPARE(backend.requests().size(), hangUp ? 2 : 1);
        QCOMPARE(backend.requests().first().path, QByteArray("/functions/v1/ritual"));
        QCOMPARE(backend.requests().first().header("apikey"), key.toUtf8());
        QCOMPARE(backend.requests().first().body, QByteArray("{}"));
        // Never a secret in what the window shows.
        QVERIFY(!result.text.contains(key));
        QVERIFY(!result.text.contains(secret));
    }

    void refusedBeforeSending_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("apiKey");
        QTest::addColumn<ConnectionProbe::Outcome>("expected");
        QTest::addColumn<QString>("says");
        using O = ConnectionProbe::Outcome;
        QTest::newRow("plain http to another computer")
            << "http://backend.example.org" << key << O::insecureAddress << "https://";
        QTest::newRow("no address") << "" << key << O::incomplete << "No backend configured";
        QTest::newRow("no key") << "https://backend.example.org"
                                << "" << O::incomplete << "API key is not set";
        QTest::newRow("not an address") << "backend" << key << O::incomplete << "not a valid";
    }
    void refusedBeforeSending() {
        QFETCH(QString, url);
        QFETCH(QString, apiKey);
        QFETCH(ConnectionProbe::Outcome, expected);
        QFETCH(QString, says);
        ManualScheduler scheduler;
        const ConnectionProbe::Result result =
            QCoro::waitFor(ConnectionProbe::run(BackendSettings(url, apiKey, secret), scheduler));
        QCOMPARE(result.outcome, expected);
        QVERIFY2(result.text.contains(says), qPrintable(result.text));
    }

    void unreachable() {
        TimerScheduler scheduler;
        const QString url = QStringLiteral("http://127.0.0.1:%1").arg(freePort());
        const ConnectionProbe::Result result =
            QCoro::waitFor(ConnectionProbe::run(BackendSettings(url, key, secret), scheduler));
        QCOMPARE(result.outcome, ConnectionProbe::Outcome::unreachable);
        QVERIFY2(result.text.startsWith(QStringLiteral("Could not reach 127.0.0.1:")),
                 qPrintable(result.text));
    }

    void timedOut() {
        TestBackend backend;
        backend.setFallback(TestBackend::answer("{}", 400, 60));
        ManualScheduler scheduler;
        std::optional<ConnectionProbe::Result> result;
        auto probe = [&]() -> QCoro::Task<> {
            result = co_await ConnectionProbe::run(BackendSettings(backend.baseUrl(), key, secret),
                                                   scheduler);
        }();
        QTRY_COMPARE(backend.requests().size(), 1);
        scheduler.advance(ConnectionProbe::timeoutSeconds + 1);
        QTRY_VERIFY(result.has_value());
        QCOMPARE(result->outcome, ConnectionProbe::Outcome::timedOut);
        QVERIFY2(result->text.contains(QStringLiteral("did not answer within 10 seconds")),
                 qPrintable(result->text));
    }

    void tamselBackendItself_data() {
        QTest::addColumn<QString>("sentSecret");
        QTest::addColumn<ConnectionProbe::Outcome>("expected");
        QTest::newRow("right key and secret") << secret << ConnectionProbe::Outcome::connected;
        QTest::newRow("wrong secret") << QString(secret).replace(QLatin1Char('0'), QLatin1Char('1'))
                                      << ConnectionProbe::Outcome::wrongCredentials;
    }
    void tamselBackendItself() {
        QFETCH(QString, sentSecret);
        QFETCH(ConnectionProbe::Outcome, expected);
        const int port = freePort();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TAMSEL_BACKEND_LISTEN"),
                           QStringLiteral("127.0.0.1:%1").arg(port));
        environment.insert(QStringLiteral("TAMSEL_BACKEND_KEY"), key);
        environment.insert(QStringLiteral("TAMSEL_BACKEND_SECRET"), secret);
        environment.insert(QStringLiteral("TAMSEL_UPSTREAM_URL"),
                           QStringLiteral("http://127.0.0.1:%1/v1").arg(freePort()));
        QProcess server;
        server.setProcessChannelMode(QProcess::MergedChannels);
        server.setProcessEnvironment(environment);
        server.start(QStringLiteral(TAMSEL_BACKEND_BINARY), {});
        QVERIFY(server.waitForStarted());
        QByteArray log;
        while (!log.contains("listening on")) {
            QVERIFY2(server.waitForReadyRead(10000), log.constData());
            log += server.readAll();
        }
        TimerScheduler scheduler;
        const ConnectionProbe::Result result = QCoro::waitFor(ConnectionProbe::run(
            BackendSettings(QStringLiteral("http://127.0.0.1:%1").arg(port), key, sentSecret),
            scheduler));
        server.terminate();
        server.waitForFinished();
        QCOMPARE(result.outcome, expected);
    }
};

QTEST_GUILESS_MAIN(TestConnectionProbe)
#include "tst_connectionprobe.moc"
