// SPDX-License-Identifier: MIT
#include "backend/backend.h"
#include "backend/backendclient.h"
#include "backend/backendsettings.h"
#include "backend/backendsettingsholder.h"
#include "platform/fake/manualscheduler.h"
#include "platform/timerscheduler.h"
#include "testbackend.h"

#include <QLoggingCategory>
#include <QSignalSpy>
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
    BackendSettingsHolder m_holder;
    BackendSettings m_settings;
    TimerScheduler m_scheduler;

    void setSettings(const BackendSettings& settings) {
        m_settings = settings;
        m_holder.set(settings);
    }
    BackendReply sendTo(const BackendEndpoint& endpoint, BackendClient& client,
                        const QByteArray& body = QByteArrayLiteral("{\"q\":1}")) {
        return QCoro::waitFor(client.send(endpoint, body));
    }

private Q_SLOTS:
    void initTestCase() {
        QLoggingCategory::setFilterRules(QStringLiteral("tamsel.trace=true"));
        qInstallMessageHandler(captureMessage);
    }

    void init() {
        m_server = std::make_unique<TestBackend>();
        QVERIFY(m_server->isListening());
        setSettings(BackendSettings(m_server->baseUrl(), key, secret));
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

        BackendClient client(m_holder, m_scheduler);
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
        QTest::newRow("generate-image 400") << "generate-image" << 400 << false;
        QTest::newRow("assistant-plan 401") << "assistant-plan" << 401 << false;
        QTest::newRow("observe-screen 413") << "observe-screen" << 413 << false;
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

        BackendClient client(m_holder, m_scheduler);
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

        BackendClient client(m_holder, m_scheduler);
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

    void aRequestCarriesItsOwnTimeout() {
        TestBackend::Response slow;
        slow.delay = 5;
        m_server->respond(slow);

        BackendClient client(m_holder, m_scheduler);
        BackendRequest request =
            Backend(m_settings)
                .request(Backend(m_settings).endpointUrl(BackendEndpoint::ritual()), 0.2);
        const BackendReply reply = QCoro::waitFor(client.send(request));
        QCOMPARE(reply.transportError, QStringLiteral("The backend did not answer in time."));
        QCOMPARE(m_server->requests().size(), 1);
    }

    void exchangeTimeoutBoundsTheWholeExchange() {
        TestBackend::Response slow;
        slow.delay = 5;
        m_server->respond(slow);

        BackendClient client(m_holder, m_scheduler);
        BackendEndpoint endpoint = BackendEndpoint::assistantPlan();
        endpoint.exchangeTimeout = 0.2;
        const BackendReply reply = sendTo(endpoint, client);
        QCOMPARE(reply.transportError,
                 QStringLiteral("The backend did not answer within 0.2 seconds."));
    }

    // The one table of timeouts: what each endpoint allows without progress and for the whole
    // exchange.
    void theEndpointTable_data() {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<double>("timeout");
        QTest::addColumn<double>("exchangeTimeout");
        QTest::newRow("generate-image") << "generate-image" << 300.0 << 300.0;
        QTest::newRow("assistant-plan") << "assistant-plan" << 20.0 << 20.0;
        QTest::newRow("observe-screen") << "observe-screen" << 30.0 << 30.0;
        QTest::newRow("ritual") << "ritual" << 30.0 << 30.0;
    }

    void theEndpointTable() {
        QFETCH(QString, endpoint);
        QFETCH(double, timeout);
        QFETCH(double, exchangeTimeout);
        const BackendEndpoint e = endpointNamed(endpoint);
        QCOMPARE(e.timeout, timeout);
        QCOMPARE(e.exchangeTimeout.value_or(0), exchangeTimeout);
        // What the client sends is built from the same row.
        const BackendRequest built = Backend(m_settings).request(e);
        QCOMPARE(built.timeout, timeout);
        QCOMPARE(built.exchangeTimeout.value_or(0), exchangeTimeout);
    }

    // Every function is cut off when its row's whole-exchange time has passed on the clock the
    // client was given, and not before.
    void theExchangeBoundComesFromTheTable_data() {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<double>("bound");
        QTest::newRow("generate-image") << "generate-image" << 300.0;
        QTest::newRow("assistant-plan") << "assistant-plan" << 20.0;
        QTest::newRow("observe-screen") << "observe-screen" << 30.0;
        QTest::newRow("ritual") << "ritual" << 30.0;
    }

    void theExchangeBoundComesFromTheTable() {
        QFETCH(QString, endpoint);
        QFETCH(double, bound);
        TestBackend::Response slow = TestBackend::answer(QByteArrayLiteral("{}"));
        slow.delay = 5;
        m_server->respond(slow);
        ManualScheduler clock;
        BackendClient client(m_holder, clock);

        QCoro::Task<BackendReply> pending =
            client.send(endpointNamed(endpoint), QByteArrayLiteral("{}"));
        QSignalSpy arrived(m_server.get(), &TestBackend::requestReceived);
        QVERIFY(arrived.wait(5000));
        clock.advance(bound - 0.1);
        QCOMPARE(clock.pendingCount(), 1);
        clock.advance(0.2);
        const BackendReply reply = QCoro::waitFor(std::move(pending));
        QCOMPARE(reply.transportError,
                 QStringLiteral("The backend did not answer within %1 seconds.").arg(bound));
    }

    // An answer of a byte now and then never counts as stalled, so only the whole-exchange
    // bound ends it; a second call on the same client meanwhile goes out and comes back.
    void aTricklingAnswerEndsAtTheBoundWithoutHoldingUpOthers() {
        TestBackend::Response trickling = TestBackend::answer(QByteArray(1000, ' '));
        trickling.declareLength = false;
        trickling.trickle = 0.05;
        m_server->respond(trickling, BackendEndpoint::ritual().path.toUtf8());

        BackendClient client(m_holder, m_scheduler);
        BackendEndpoint ritual = BackendEndpoint::ritual();
        ritual.timeout = 0.3;
        ritual.exchangeTimeout = 0.6;
        QCoro::Task<BackendReply> stuck = client.send(ritual, QByteArrayLiteral("{}"));
        const BackendReply other = sendTo(BackendEndpoint::observeScreen(), client);
        QVERIFY2(!other.isTransportFailure(), qPrintable(other.transportError));
        QCOMPARE(other.status, 200);
        QVERIFY(!stuck.isReady());

        const BackendReply reply = QCoro::waitFor(std::move(stuck));
        QCOMPARE(reply.transportError,
                 QStringLiteral("The backend did not answer within 0.6 seconds."));
        QVERIFY(reply.body.isEmpty());
    }

    // A settings window may give another address, key or secret while the app runs: the very
    // next request goes out with them, and without any it goes nowhere.
    void theNextRequestUsesTheSettingsAsTheyAreThen() {
        TestBackend other;
        QVERIFY(other.isListening());
        BackendClient client(m_holder, m_scheduler);
        QVERIFY(client.isConfigured());
        QVERIFY(!sendTo(BackendEndpoint::ritual(), client).isTransportFailure());

        const QString otherKey = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoiYW5vbiJ9.bmV3");
        const QString otherSecret = QStringLiteral("0000111122223333444455556666777788889999aaaa");
        m_holder.set(BackendSettings(other.baseUrl(), otherKey, otherSecret));
        QVERIFY(!sendTo(BackendEndpoint::observeScreen(), client).isTransportFailure());
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(other.requests().size(), 1);
        const TestBackend::Request& got = other.requests().constFirst();
        QCOMPARE(QString::fromUtf8(got.path), BackendEndpoint::observeScreen().path);
        QCOMPARE(got.header("apikey"), otherKey.toUtf8());
        QCOMPARE(got.header("x-quib-secret"), otherSecret.toUtf8());

        m_holder.set(BackendSettings());
        QVERIFY(!client.isConfigured());
        const BackendReply none = sendTo(BackendEndpoint::ritual(), client);
        QVERIFY2(none.transportError.startsWith(QStringLiteral("No backend configured")),
                 qPrintable(none.transportError));
        QCOMPARE(m_server->requests().size() + other.requests().size(), 2);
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
            setSettings(
                BackendSettings(QStringLiteral("http://127.0.0.1:%1").arg(freePort), key, secret));
        } else {
            setSettings(BackendSettings(baseUrl, key, secret));
        }

        BackendClient client(m_holder, m_scheduler);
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
