// SPDX-License-Identifier: MIT
#include "backend/backend.h"
#include "backend/backendclient.h"
#include "backend/backendsettings.h"
#include "platform/timerscheduler.h"
#include "testbackend.h"

#include <QLoggingCategory>
#include <QTcpServer>
#include <QTest>

#include <memory>

namespace {

const QString key = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoiYW5vbiJ9.a2V5LXRoYXQtbGVha3M");
const QString secret = QStringLiteral("feedfacecafebeef0123456789abcdef0123456789abcdef");

QStringList& capturedMessages() {
    static QStringList messages;
    return messages;
}

void captureMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    capturedMessages().append(message);
}

BackendEndpoint endpointNamed(const QString& name) {
    for (const BackendEndpoint& e :
         {BackendEndpoint::generateImage(), BackendEndpoint::assistantPlan(),
          BackendEndpoint::observeScreen(), BackendEndpoint::ritual()})
        if (e.path.endsWith(name))
            return e;
    return {};
}

TestBackend::Response hangUpResponse() {
    TestBackend::Response response;
    response.hangUp = true;
    return response;
}

} // namespace

class TestBackendClient : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestBackend> m_server;
    BackendSettings m_settings;
    TimerScheduler m_scheduler;

    BackendReply sendTo(const BackendEndpoint& endpoint, BackendClient& client,
                        const QByteArray& body = QByteArrayLiteral("{\"q\":1}")) {
        BackendRequest request = Backend(m_settings).request(endpoint);
        request.body = body;
        return QCoro::waitFor(client.send(request));
    }

private Q_SLOTS:
    void initTestCase() {
        QLoggingCategory::setFilterRules(QStringLiteral("tamsel.trace=true"));
        qInstallMessageHandler(captureMessage);
    }

    void init() {
        m_server = std::make_unique<TestBackend>();
        QVERIFY(m_server->isListening());
        m_settings = (BackendSettings(m_server->baseUrl(), key, secret));
        capturedMessages().clear();
    }

    void cleanup() {
        // Whatever a test did, neither value may have reached a log or a trace.
        for (const QString& message : capturedMessages()) {
            QVERIFY2(!message.contains(key), qPrintable(message));
            QVERIFY2(!message.contains(secret), qPrintable(message));
        }
        m_server.reset();
    }

    void requestsCarryTheThreeHeadersOnceInOrder_data() {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<double>("timeout");
        QTest::newRow("generate-image") << "generate-image" << 300.0;
        QTest::newRow("assistant-plan") << "assistant-plan" << 20.0;
        QTest::newRow("observe-screen") << "observe-screen" << 30.0;
        QTest::newRow("ritual") << "ritual" << 30.0;
    }

    void requestsCarryTheThreeHeadersOnceInOrder() {
        QFETCH(QString, endpoint);
        QFETCH(double, timeout);

        const BackendEndpoint e = endpointNamed(endpoint);
        const BackendRequest built = Backend(m_settings).request(e);
        QCOMPARE(built.timeout, timeout);
        QCOMPARE(built.url.toString(), m_server->baseUrl() + e.path);
        QVERIFY(built.body.isEmpty());

        BackendClient client(m_settings, m_scheduler, 1);
        const BackendReply reply = sendTo(e, client, QByteArrayLiteral("{\"hello\":\"x\"}"));
        QVERIFY2(!reply.isTransportFailure(), qPrintable(reply.transportError));
        QCOMPARE(m_server->requests().size(), 1);
        const TestBackend::Request& got = m_server->requests().constFirst();
        QCOMPARE(got.method, QByteArray("POST"));
        QCOMPARE(QString::fromUtf8(got.path), e.path);
        QCOMPARE(got.body, QByteArray("{\"hello\":\"x\"}"));

        const QList<QByteArray> names = {"Content-Type", "apikey", "x-quib-secret"};
        qsizetype previous = -1;
        for (const QByteArray& name : names) {
            QCOMPARE(got.headerCount(name), 1);
            qsizetype at = -1;
            for (qsizetype i = 0; i < got.headers.size(); ++i)
                if (got.headers[i].first.compare(name, Qt::CaseInsensitive) == 0)
                    at = i;
            QVERIFY2(at > previous, name.constData());
            previous = at;
        }
        QCOMPARE(got.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(got.header("apikey"), key.toUtf8());
        QCOMPARE(got.header("x-quib-secret"), secret.toUtf8());
    }

    void successStatusDependsOnTheEndpoint_data() {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("succeeded");
        QTest::newRow("generate-image 200") << "generate-image" << 200 << true;
        QTest::newRow("generate-image 201") << "generate-image" << 201 << false;
        QTest::newRow("assistant-plan 200") << "assistant-plan" << 200 << true;
        QTest::newRow("assistant-plan 201") << "assistant-plan" << 201 << true;
        QTest::newRow("assistant-plan 299") << "assistant-plan" << 299 << true;
        QTest::newRow("assistant-plan 302") << "assistant-plan" << 302 << false;
        QTest::newRow("observe-screen 201") << "observe-screen" << 201 << false;
        QTest::newRow("ritual 201") << "ritual" << 201 << false;
        QTest::newRow("ritual 404") << "ritual" << 404 << false;
        QTest::newRow("generate-image 500") << "generate-image" << 500 << false;
    }

    void successStatusDependsOnTheEndpoint() {
        QFETCH(QString, endpoint);
        QFETCH(int, status);
        QFETCH(bool, succeeded);

        // Extra keys travel untouched; the caller's decoder skips what it does not know.
        const QByteArray body = QByteArrayLiteral("{\"text\":\"hi\",\"unexpected\":{\"a\":[1]}}");
        TestBackend::Response response;
        response.status = status;
        response.body = body;
        response.headers = {{"Location", "/elsewhere"}};
        m_server->respond(response);

        BackendClient client(m_settings, m_scheduler, 5);
        const BackendEndpoint e = endpointNamed(endpoint);
        const BackendReply reply = sendTo(e, client);
        QVERIFY2(!reply.isTransportFailure(), qPrintable(reply.transportError));
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.body, body); // failures keep the body for the caller's error text
        QCOMPARE(reply.succeeded(e), succeeded);
        // A redirect is an answer like any other, never followed with the secret attached.
        QCOMPARE(m_server->requests().size(), 1);
    }

    void answerSizeIsCapped_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("declareLength");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("declared, at the cap") << Backend::maxAnswerBytes << true << true;
        QTest::newRow("declared, over") << Backend::maxAnswerBytes + 1 << true << false;
        QTest::newRow("streamed, over") << Backend::maxAnswerBytes + 1 << false << false;
    }

    void answerSizeIsCapped() {
        QFETCH(qint64, size);
        QFETCH(bool, declareLength);
        QFETCH(bool, accepted);

        TestBackend::Response response;
        response.body = QByteArray(size, 'x');
        response.declareLength = declareLength;
        m_server->respond(response);

        BackendClient client(m_settings, m_scheduler, 10);
        const BackendReply reply = sendTo(BackendEndpoint::ritual(), client);
        if (accepted) {
            QVERIFY2(!reply.isTransportFailure(), qPrintable(reply.transportError));
            QCOMPARE(reply.body.size(), size);
        } else {
            QVERIFY(reply.isTransportFailure());
            QVERIFY2(reply.transportError.contains(QStringLiteral("larger than 32 MiB")),
                     qPrintable(reply.transportError));
            QVERIFY(reply.body.isEmpty());
        }
    }

    void requestTimeoutOverridesTheClients() {
        TestBackend::Response slow;
        slow.delay = 5;
        m_server->respond(slow);

        BackendClient client(m_settings, m_scheduler, 60);
        BackendRequest request =
            Backend(m_settings)
                .request(Backend(m_settings).endpointUrl(BackendEndpoint::ritual()), 0.2);
        const BackendReply reply = QCoro::waitFor(client.send(request));
        QCOMPARE(reply.transportError, QStringLiteral("The backend did not answer in time."));
        QCOMPARE(m_server->requests().size(), 1);
    }

    void resourceTimeoutBoundsTheWholeExchange() {
        TestBackend::Response slow;
        slow.delay = 5;
        m_server->respond(slow);

        BackendClient client(m_settings, m_scheduler, 60, 0.2);
        const BackendReply reply = sendTo(BackendEndpoint::assistantPlan(), client);
        QCOMPARE(reply.transportError,
                 QStringLiteral("The backend did not answer within 0.2 seconds."));
    }

    void clientsOfTheEndpointTable() {
        const auto planner = BackendClient::makePlannerClient(m_settings, m_scheduler);
        QCOMPARE(planner->requestTimeout(), 20.0);
        QCOMPARE(planner->resourceTimeout(), std::optional<double>(20));
        const auto perception = BackendClient::makePerceptionClient(m_settings, m_scheduler);
        QCOMPARE(perception->requestTimeout(), 30.0);
        QVERIFY(!perception->resourceTimeout());
        QCOMPARE(BackendClient::makeRitualsClient(m_settings, m_scheduler)->requestTimeout(), 30.0);
        QCOMPARE(BackendClient::makeSharedClient(m_settings, m_scheduler)->requestTimeout(), 60.0);
    }

    void failuresBeforeAnyAnswer_data() {
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<bool>("hangUp");
        QTest::addColumn<QString>("error"); // how the failure text begins
        QTest::addColumn<int>("requestsSeen");
        QTest::newRow("not configured") << "" << false << "No backend configured" << 0;
        QTest::newRow("remote http")
            << "http://fn.example.co" << false << "The backend URL must use https" << 0;
        QTest::newRow("invalid url") << "http//broken" << false << "The backend URL is not" << 0;
        QTest::newRow("hang-up") << "" << true << "Could not reach the backend" << 1;
        QTest::newRow("nobody listening")
            << "closed" << false << "Could not reach the backend" << 0;
    }

    void failuresBeforeAnyAnswer() {
        QFETCH(QString, baseUrl);
        QFETCH(bool, hangUp);
        QFETCH(QString, error);
        QFETCH(int, requestsSeen);

        if (hangUp) {
            m_server->setFallback(hangUpResponse());
        } else if (baseUrl == QLatin1String("closed")) {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            const quint16 freePort = probe.serverPort();
            probe.close();
            m_settings =
                (BackendSettings(QStringLiteral("http://127.0.0.1:%1").arg(freePort), key, secret));
        } else {
            m_settings = (BackendSettings(baseUrl, key, secret));
        }

        BackendClient client(m_settings, m_scheduler, 5);
        for (const BackendEndpoint& e :
             {BackendEndpoint::generateImage(), BackendEndpoint::assistantPlan(),
              BackendEndpoint::observeScreen(), BackendEndpoint::ritual()}) {
            const BackendReply reply = sendTo(e, client);
            QVERIFY(reply.isTransportFailure());
            QVERIFY2(reply.transportError.startsWith(error), qPrintable(reply.transportError));
            QVERIFY(!reply.transportError.contains(key));
            QVERIFY(!reply.transportError.contains(secret));
            QVERIFY(!reply.succeeded(e));
        }
        // Qt's HTTP stack sends again, on a fresh connection, a request whose connection was
        // closed before the first byte of an answer; so a hang-up is seen more than once.
        if (requestsSeen > 0)
            QVERIFY(m_server->requests().size() >= requestsSeen * 4);
        else
            QCOMPARE(m_server->requests().size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestBackendClient)
#include "tst_backendclient.moc"
