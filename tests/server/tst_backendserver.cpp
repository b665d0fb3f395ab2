// SPDX-License-Identifier: MIT
// The four functions end to end: the app's own BackendClient sends to a BackendServer, which
// talks to a model server stand-in (real HTTP on 127.0.0.1, scripted answers).
#include "backend/backend.h"
#include "backend/backendclient.h"
#include "backend/backendsettings.h"
#include "backend/backendsettingsholder.h"
#include "platform/timerscheduler.h"
#include "server/backendserver.h"
#include "testbackend.h"
#include "testsupport.h"

#include <httplib.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>
#include <sstream>
#include <thread>
#include <vector>

Q_DECLARE_METATYPE(TestBackend::Response)

namespace {

using namespace std::chrono_literals;

const QString key = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoiYW5vbiJ9.c2VydmVyLWtleQ");
const QString secret = QStringLiteral("0a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f6071");
const QByteArray upstreamKey = "sk-upstream-do-not-log";

// One BackendServer on a free port of 127.0.0.1, served from a thread of its own.
class RunningServer {
public:
    explicit RunningServer(const ServerConfig& config)
        : m_server(std::make_unique<BackendServer>(config, m_log)) {
        if (!m_server->bind(true))
            return;
        m_thread = std::thread([this] { m_server->run(); });
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!m_server->isRunning() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    }
    ~RunningServer() { stop(); }

    void stop() {
        m_server->stop();
        if (m_thread.joinable())
            m_thread.join();
    }

    bool isRunning() const { return m_server->isRunning(); }
    int port() const { return m_server->port(); }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }
    // Complete once stop() returned.
    std::string log() const { return m_log.str(); }

private:
    std::ostringstream m_log;
    std::unique_ptr<BackendServer> m_server;
    std::thread m_thread;
};

QByteArray completion(const QJsonObject& content, const QString& finishReason = "stop") {
    const QJsonObject message{
        {"role", "assistant"},
        {"content", QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact))}};
    return QJsonDocument(
               QJsonObject{{"choices", QJsonArray{QJsonObject{{"index", 0},
                                                              {"finish_reason", finishReason},
                                                              {"message", message}}}}})
        .toJson(QJsonDocument::Compact);
}

QJsonObject planRequest() {
    return {{"utterance", "open firefox"},
            {"memory", QJsonArray{"09:12 observation (Files): sorting holiday photos"}},
            {"hour", 23},
            {"schema_version", 2}};
}

QByteArray pngBytes() {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    solidImage(Qt::red, 4).save(&buffer, "PNG");
    return png;
}

QJsonObject observeRequest() {
    return {
        {"image", QString::fromLatin1(QByteArray("\xff\xd8\xff\xe0 a jpeg").toBase64())},
        {"mediaType", "image/jpeg"},
        {"context",
         QJsonObject{{"app", "Firefox"}, {"secondsInApp", 300}, {"hour", 10}, {"lastNudge", ""}}},
        {"memory", QJsonArray{}}};
}

QJsonObject imageRequest() {
    return {{"image", QString::fromLatin1(pngBytes().toBase64())},
            {"prompt", "Turn this person into a chibi pixel-art mascot"},
            {"size", "1024x1024"},
            {"quality", "medium"},
            {"background", "transparent"}};
}

QJsonObject ritualRequest() {
    return {{"kind", "morning"}, {"hour", 9}, {"memory", QJsonArray{"yesterday: a long walk"}}};
}

const QJsonObject openAppPlan{{"kind", "localAction"},
                              {"action", "open_app"},
                              {"args", QJsonObject{{"app", " Firefox "},
                                                   {"url", QJsonValue::Null},
                                                   {"recipient", QJsonValue::Null},
                                                   {"body", QJsonValue::Null}}},
                              {"text", QJsonValue::Null},
                              {"risk", "critical"}};

BackendEndpoint endpointNamed(const QString& name) {
    for (const BackendEndpoint& e :
         {BackendEndpoint::generateImage(), BackendEndpoint::assistantPlan(),
          BackendEndpoint::observeScreen(), BackendEndpoint::ritual()})
        if (e.path.endsWith(QLatin1Char('/') + name))
            return e;
    return {QStringLiteral("/functions/v1/") + name, 20, BackendEndpoint::Success::exactly200};
}

QJsonObject objectOf(const QByteArray& body) {
    return QJsonDocument::fromJson(body).object();
}

} // namespace

class TestBackendServer : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestBackend> m_upstream;
    std::unique_ptr<RunningServer> m_server;
    BackendSettingsHolder m_holder;
    BackendSettings m_settings;
    TimerScheduler m_scheduler;
    std::unique_ptr<BackendClient> m_client;

    ServerConfig config() const {
        ServerConfig c;
        c.listenHost = "127.0.0.1";
        c.backendKey = key.toStdString();
        c.backendSecret = secret.toStdString();
        c.upstreamUrl = m_upstream->baseUrl().toStdString() + "/v1";
        c.upstreamKey = upstreamKey.toStdString();
        c.modelPlan = "plan-model";
        c.modelVision = "vision-model";
        c.modelCheckin = "checkin-model";
        c.modelImage = "image-model";
        c.maxBody = 1024 * 1024;
        c.upstreamTimeouts = {2s, 2s, 2s, 2s};
        return c;
    }

    void start(const ServerConfig& c) {
        m_server = std::make_unique<RunningServer>(c);
        QVERIFY(m_server->isRunning());
        m_settings = BackendSettings(m_server->baseUrl(), key, secret);
        m_holder.set(m_settings);
    }

    BackendReply post(const QString& function, const QJsonObject& body) {
        return send(function, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }

    BackendReply send(const QString& function, const QByteArray& body,
                      const QByteArray& method = "POST") {
        BackendRequest request = Backend(m_settings).request(endpointNamed(function));
        request.method = method;
        request.body = body;
        return QCoro::waitFor(m_client->send(request));
    }

    static QString errorOf(const BackendReply& reply) {
        return objectOf(reply.body).value("error").toString();
    }

private Q_SLOTS:
    void init() {
        m_client = std::make_unique<BackendClient>(m_holder, m_scheduler);
        m_upstream = std::make_unique<TestBackend>();
        QVERIFY(m_upstream->isListening());
        start(config());
    }

    void cleanup() {
        // Closing the app's connections first frees the server's workers from waiting on
        // them, so it stops at once.
        m_client.reset();
        m_server.reset();
        m_upstream.reset();
    }

    void aPlanComesBackInTheAppsForm() {
        m_upstream->respond(TestBackend::answer(completion(openAppPlan)));
        const BackendReply reply = post("assistant-plan", planRequest());

        QVERIFY(reply.succeeded(BackendEndpoint::assistantPlan()));
        const QJsonObject answer = objectOf(reply.body);
        QCOMPARE(answer.value("schema_version").toInt(), 2);
        // Null members, the model's risk and stray spaces do not reach the app.
        QCOMPARE(answer.value("plan").toObject(),
                 (QJsonObject{{"kind", "localAction"},
                              {"action", "open_app"},
                              {"args", QJsonObject{{"app", "Firefox"}}}}));

        QCOMPARE(m_upstream->requests().size(), 1);
        const TestBackend::Request& sent = m_upstream->requests().first();
        QCOMPARE(sent.path, QByteArray("/v1/chat/completions"));
        QCOMPARE(sent.header("Authorization"), "Bearer " + upstreamKey);
        // What identifies the app stays with us.
        QCOMPARE(sent.headerCount("apikey"), 0);
        QCOMPARE(sent.headerCount("x-quib-secret"), 0);
        const QJsonObject chat = objectOf(sent.body);
        QCOMPARE(chat.value("model").toString(), QStringLiteral("plan-model"));
        QCOMPARE(chat.value("response_format").toObject().value("type").toString(),
                 QStringLiteral("json_schema"));
        const QString user =
            chat.value("messages").toArray().at(1).toObject().value("content").toString();
        QVERIFY(user.contains("open firefox"));
        QVERIFY(user.contains("sorting holiday photos"));
        QVERIFY(user.contains("Local hour: 23"));
    }

    void anObservationCarriesTheScreenshotAsADataUrl() {
        m_upstream->respond(TestBackend::answer(
            completion({{"observation", " Reading the news "},
                        {"shouldNudge", true},
                        {"nudgeText", "Time for a stretch?"},
                        {"mood", "bored"},
                        {"suggestedAction",
                         QJsonObject{{"kind", "open_url"}, {"detail", "https://example.org"}}}})));
        const QJsonObject request = observeRequest();
        const BackendReply reply = post("observe-screen", request);

        QVERIFY(reply.succeeded(BackendEndpoint::observeScreen()));
        QCOMPARE(
            objectOf(reply.body).value("observation").toObject(),
            (QJsonObject{{"observation", "Reading the news"},
                         {"shouldNudge", true},
                         {"nudgeText", "Time for a stretch?"},
                         {"suggestedAction",
                          QJsonObject{{"kind", "open_url"}, {"detail", "https://example.org"}}}}));

        const QJsonObject chat = objectOf(m_upstream->requests().first().body);
        QCOMPARE(chat.value("model").toString(), QStringLiteral("vision-model"));
        const QJsonArray parts =
            chat.value("messages").toArray().at(1).toObject().value("content").toArray();
        QCOMPARE(parts.size(), 2);
        QVERIFY(
            parts.at(0).toObject().value("text").toString().contains("Firefox (for 300 seconds)"));
        QCOMPARE(parts.at(1).toObject().value("image_url").toObject().value("url").toString(),
                 "data:image/jpeg;base64," + request.value("image").toString());
    }

    void aCheckInMessageIsTrimmed() {
        m_upstream->respond(TestBackend::answer(
            completion({{"message", "\n Good morning! Another walk today?  "}})));
        const BackendReply reply = post("ritual", ritualRequest());

        QVERIFY(reply.succeeded(BackendEndpoint::ritual()));
        QCOMPARE(objectOf(reply.body),
                 (QJsonObject{{"message", "Good morning! Another walk today?"}}));
        const QString user = objectOf(m_upstream->requests().first().body)
                                 .value("messages")
                                 .toArray()
                                 .at(1)
                                 .toObject()
                                 .value("content")
                                 .toString();
        QVERIFY(user.contains("Check-in: morning"));
        QVERIFY(user.contains("a long walk"));
    }

    void aPictureGoesThroughTheImageEdits() {
        const QByteArray drawn = pngBytes();
        m_upstream->respond(TestBackend::answer(
            QJsonDocument(
                QJsonObject{{"created", 1},
                            {"data", QJsonArray{QJsonObject{
                                         {"b64_json", QString::fromLatin1(drawn.toBase64())}}}}})
                .toJson()));
        const BackendReply reply = post("generate-image", imageRequest());

        QVERIFY(reply.succeeded(BackendEndpoint::generateImage()));
        QCOMPARE(
            QByteArray::fromBase64(objectOf(reply.body).value("b64_json").toString().toLatin1()),
            drawn);

        const TestBackend::Request& sent = m_upstream->requests().first();
        QCOMPARE(sent.path, QByteArray("/v1/images/edits"));
        const QByteArray type = sent.header("Content-Type");
        QVERIFY(type.startsWith("multipart/form-data; boundary="));
        const QByteArray boundary = type.mid(type.indexOf('=') + 1);
        QVERIFY(sent.body.contains("name=\"model\"\r\n\r\nimage-model\r\n"));
        QVERIFY(sent.body.contains("name=\"quality\"\r\n\r\nmedium\r\n"));
        QVERIFY(sent.body.contains("name=\"background\"\r\n\r\ntransparent\r\n"));
        QVERIFY(sent.body.contains(
            "name=\"image\"; filename=\"image.png\"\r\nContent-Type: image/png\r\n\r\n" +
            pngBytes() + "\r\n--" + boundary));
        QVERIFY(sent.body.endsWith("--" + boundary + "--\r\n"));
    }

    void refusedRequestsNeverReachTheModelServer_data() {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("apikey");
        QTest::addColumn<QByteArray>("secret");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");

        const QByteArray k = key.toLatin1();
        const QByteArray s = secret.toLatin1();
        const auto json = [](const QJsonObject& o) { return QJsonDocument(o).toJson(); };
        const auto without = [](QJsonObject o, const QString& field) {
            o.remove(field);
            return o;
        };
        const auto with = [](QJsonObject o, const QString& field, const QJsonValue& value) {
            o.insert(field, value);
            return o;
        };
        const QByteArray plan = json(planRequest());
        QTest::newRow("wrong key")
            << "assistant-plan" << QByteArray("POST") << QByteArray("x" + k) << s << plan << 401;
        QTest::newRow("key cut short")
            << "assistant-plan" << QByteArray("POST") << k.chopped(1) << s << plan << 401;
        QTest::newRow("wrong secret") << "ritual" << QByteArray("POST") << k << QByteArray(48, 'f')
                                      << json(ritualRequest()) << 401;
        QTest::newRow("no credentials") << "observe-screen" << QByteArray("POST") << QByteArray()
                                        << QByteArray() << json(observeRequest()) << 401;
        QTest::newRow("GET") << "assistant-plan" << QByteArray("GET") << k << s << QByteArray()
                             << 405;
        QTest::newRow("PUT with a body")
            << "assistant-plan" << QByteArray("PUT") << k << s << plan << 405;
        QTest::newRow("unknown function")
            << "delete-everything" << QByteArray("POST") << k << s << plan << 404;
        QTest::newRow("malformed JSON") << "assistant-plan" << QByteArray("POST") << k << s
                                        << QByteArray("{\"utterance\": ") << 400;
        QTest::newRow("JSON but not an object")
            << "ritual" << QByteArray("POST") << k << s << QByteArray("[\"morning\"]") << 400;
        QTest::newRow("plan without utterance") << "assistant-plan" << QByteArray("POST") << k << s
                                                << json(without(planRequest(), "utterance")) << 400;
        QTest::newRow("plan with a blank utterance")
            << "assistant-plan" << QByteArray("POST") << k << s
            << json(with(planRequest(), "utterance", " \n")) << 400;
        QTest::newRow("hour 24") << "assistant-plan" << QByteArray("POST") << k << s
                                 << json(with(planRequest(), "hour", 24)) << 400;
        QTest::newRow("memory of numbers")
            << "ritual" << QByteArray("POST") << k << s
            << json(with(ritualRequest(), "memory", QJsonArray{1, 2})) << 400;
        QTest::newRow("check-in at noon") << "ritual" << QByteArray("POST") << k << s
                                          << json(with(ritualRequest(), "kind", "noon")) << 400;
        QTest::newRow("observation without context")
            << "observe-screen" << QByteArray("POST") << k << s
            << json(without(observeRequest(), "context")) << 400;
        QTest::newRow("screenshot not Base64")
            << "observe-screen" << QByteArray("POST") << k << s
            << json(with(observeRequest(), "image", "not base64!")) << 400;
        QTest::newRow("screenshot of an unknown type")
            << "observe-screen" << QByteArray("POST") << k << s
            << json(with(observeRequest(), "mediaType", "text/html")) << 400;
        QTest::newRow("picture without prompt") << "generate-image" << QByteArray("POST") << k << s
                                                << json(without(imageRequest(), "prompt")) << 400;
        QTest::newRow("picture that is no image")
            << "generate-image" << QByteArray("POST") << k << s
            << json(with(imageRequest(), "image",
                         QString::fromLatin1(QByteArray("hello").toBase64())))
            << 400;
        QTest::newRow("picture of an odd size")
            << "generate-image" << QByteArray("POST") << k << s
            << json(with(imageRequest(), "size", "1024x1024\r\nX: y")) << 400;
    }

    void refusedRequestsNeverReachTheModelServer() {
        QFETCH(QString, function);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, apikey);
        QFETCH(QByteArray, secret);
        QFETCH(QByteArray, body);
        QFETCH(int, status);

        // A plain client: the app's own turns a 400 answer into a transport failure.
        httplib::Client client("127.0.0.1", m_server->port());
        httplib::Request request;
        request.method = method.toStdString();
        request.path = endpointNamed(function).path.toStdString();
        request.body = body.toStdString();
        request.headers = {{"Content-Type", "application/json"}};
        if (!apikey.isEmpty())
            request.headers.emplace("apikey", apikey.toStdString());
        if (!secret.isEmpty())
            request.headers.emplace("x-quib-secret", secret.toStdString());
        const httplib::Result result = client.send(request);
        QVERIFY(result);
        BackendReply reply;
        reply.status = result->status;
        reply.body = QByteArray::fromStdString(result->body);

        QCOMPARE(reply.status, status);
        QVERIFY(!errorOf(reply).isEmpty());
        QVERIFY(m_upstream->requests().isEmpty());
    }

    void modelServerTroubleBecomesAnErrorTheAppCanShow_data() {
        QTest::addColumn<TestBackend::Response>("upstream");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");

        TestBackend::Response hangUp;
        hangUp.hangUp = true;
        QTest::newRow("server error")
            << TestBackend::answer(
                   R"({"error": {"message": "model\nnot loaded", "type": "server"}})", 500)
            << 502 << "The model server answered HTTP 500: model not loaded";
        QTest::newRow("rate limited") << TestBackend::answer("{}", 429) << 429 << "busy";
        QTest::newRow("refuses our key") << TestBackend::answer("{}", 401) << 502 << "refused";
        QTest::newRow("garbage") << TestBackend::answer("<html>oops</html>") << 502
                                 << "not a chat completion";
        QTest::newRow("no choices")
            << TestBackend::answer(R"({"choices": []})") << 502 << "not a chat completion";
        QTest::newRow("prose instead of JSON")
            << TestBackend::answer(
                   R"({"choices": [{"message": {"content": "Sure! I will open it."}}]})")
            << 502 << "not answer with a JSON object";
        QTest::newRow("cut off") << TestBackend::answer(completion(openAppPlan, "length")) << 502
                                 << "cut off";
        QTest::newRow("action outside the three")
            << TestBackend::answer(completion({{"kind", "localAction"},
                                               {"action", "run_shell"},
                                               {"args", QJsonObject{{"app", "rm -rf ~"}}}}))
            << 502 << "\"run_shell\" is not one of the three local actions";
        QTest::newRow("unknown kind")
            << TestBackend::answer(completion({{"kind", "launch"}})) << 502 << "unknown kind";
        QTest::newRow("hangs up") << hangUp << 502 << "could not be reached";
        QTest::newRow("slow") << TestBackend::answer(completion(openAppPlan), 200, 4) << 504
                              << "did not answer in time";
    }

    void modelServerTroubleBecomesAnErrorTheAppCanShow() {
        QFETCH(TestBackend::Response, upstream);
        QFETCH(int, status);
        QFETCH(QString, error);

        m_upstream->respond(upstream);
        const BackendReply reply = post("assistant-plan", planRequest());

        QCOMPARE(reply.status, status);
        QVERIFY(!reply.succeeded(BackendEndpoint::assistantPlan()));
        QVERIFY2(errorOf(reply).contains(error), qPrintable(errorOf(reply)));
    }

    void aModelServerThatIsDownIsABadGateway() {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        ServerConfig c = config();
        c.upstreamUrl =
            QStringLiteral("http://127.0.0.1:%1/v1").arg(closed.serverPort()).toStdString();
        closed.close();
        start(c);

        const BackendReply reply = post("ritual", ritualRequest());
        QCOMPARE(reply.status, 502);
        QVERIFY(errorOf(reply).contains("could not be reached"));
    }

    void aServerWithoutStructuredOutputIsAskedOnceMoreWithout() {
        m_upstream->respond(
            TestBackend::answer(R"({"error": {"message": "response_format not supported"}})", 400));
        m_upstream->respond(
            TestBackend::answer(completion({{"message", "Evening! How did it go?"}})));
        const BackendReply reply = post("ritual", ritualRequest());

        QCOMPARE(reply.status, 200);
        QCOMPARE(m_upstream->requests().size(), 2);
        QVERIFY(objectOf(m_upstream->requests().at(0).body).contains("response_format"));
        QVERIFY(!objectOf(m_upstream->requests().at(1).body).contains("response_format"));
    }

    void aFunctionWithoutAModelSaysWhichSettingIsMissing() {
        ServerConfig c = config();
        c.modelImage.clear();
        start(c);

        const BackendReply reply = post("generate-image", imageRequest());
        QCOMPARE(reply.status, 501);
        QVERIFY(errorOf(reply).contains("TAMSEL_MODEL_IMAGE"));
        QVERIFY(m_upstream->requests().isEmpty());
    }

    void requestsPastTheBoundAreTurnedAwayAtOnce() {
        ServerConfig c = config();
        c.maxConcurrent = 1;
        start(c);
        m_upstream->respond(TestBackend::answer(completion({{"message", "slow hello"}}), 200, 0.5));

        BackendClient other(m_holder, m_scheduler);
        BackendRequest first = Backend(m_settings).request(BackendEndpoint::ritual());
        first.body = QJsonDocument(ritualRequest()).toJson();
        auto slow = m_client->send(first);
        QTRY_COMPARE(m_upstream->requests().size(), 1);
        const BackendReply turnedAway = QCoro::waitFor(other.send(first));
        const BackendReply served = QCoro::waitFor(std::move(slow));

        QCOMPARE(turnedAway.status, 503);
        QCOMPARE(served.status, 200);
        QCOMPARE(m_upstream->requests().size(), 1);
        // The place is free again.
        m_upstream->respond(TestBackend::answer(completion({{"message", "hello again"}})));
        QCOMPARE(QCoro::waitFor(other.send(first)).status, 200);
    }

    // A request whose body is still on its way holds its place and, for a declared length,
    // its share of the bodies' budget; what does not fit is turned away before its body is
    // read, and both are free again once the caller goes.
    void aBodyOnItsWayHoldsItsPlaceAndItsShare_data() {
        QTest::addColumn<int>("maxConcurrent");
        QTest::addColumn<int>("held"); // bodies at the cap announced and not sent
        QTest::newRow("the last place") << 1 << 1;
        QTest::newRow("the budget of two bodies at the cap") << 8 << 2;
    }

    void aBodyOnItsWayHoldsItsPlaceAndItsShare() {
        QFETCH(int, maxConcurrent);
        QFETCH(int, held);
        ServerConfig c = config();
        c.maxConcurrent = maxConcurrent;
        c.maxBody = 4096;
        start(c);
        std::vector<std::unique_ptr<QTcpSocket>> senders;
        for (int i = 0; i < held; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(m_server->port()));
            QVERIFY(socket->waitForConnected(2000));
            socket->write("POST /functions/v1/ritual HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                          "Content-Type: application/json\r\napikey: " +
                          key.toUtf8() + "\r\nx-quib-secret: " + secret.toUtf8() +
                          "\r\nContent-Length: 4096\r\n\r\n");
            QVERIFY(socket->waitForBytesWritten(2000));
            senders.push_back(std::move(socket));
        }
        // Until the server has read the heads a request may still pass; it then may not.
        int status = 0;
        for (int attempt = 0; attempt < 50 && status != 503; ++attempt) {
            status = post("ritual", ritualRequest()).status;
            if (status != 503)
                QTest::qWait(100);
        }
        QCOMPARE(status, 503);

        senders.clear();
        m_upstream->setFallback(TestBackend::answer(completion({{"message", "room again"}})));
        QTRY_COMPARE_WITH_TIMEOUT(post("ritual", ritualRequest()).status, 200, 5000);
    }

    // A body that trickles in a byte at a time is given up on when its time is over, not
    // when a read has waited in vain.
    void aTricklingBodyIsCutOffAtItsDeadline() {
        ServerConfig c = config();
        c.bodyTimeout = 500ms;
        start(c);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(m_server->port()));
        QVERIFY(socket.waitForConnected(2000));
        socket.write("POST /functions/v1/ritual HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                     "Content-Type: application/json\r\napikey: " +
                     key.toUtf8() + "\r\nx-quib-secret: " + secret.toUtf8() +
                     "\r\nContent-Length: 100\r\n\r\n");
        QElapsedTimer elapsed;
        elapsed.start();
        QByteArray answer;
        for (int i = 0; i < 50 && socket.state() == QAbstractSocket::ConnectedState; ++i) {
            socket.write(" ");
            socket.waitForBytesWritten(100);
            socket.waitForReadyRead(100);
            answer += socket.readAll();
            if (answer.contains("\r\n\r\n"))
                break;
        }
        QVERIFY2(answer.startsWith("HTTP/1.1 408"), answer.constData());
        QVERIFY(elapsed.elapsed() < 3000);
        QVERIFY(m_upstream->requests().isEmpty());
    }

    // Connections that send nothing, or their heads a byte at a time, only wait: a good
    // request among them is served at once.
    void idleAndSlowConnectionsDoNotHoldUpARequest() {
        std::vector<std::unique_ptr<QTcpSocket>> idle, slow;
        const auto open = [this](std::vector<std::unique_ptr<QTcpSocket>>& into, int count) {
            for (int i = 0; i < count; ++i) {
                auto socket = std::make_unique<QTcpSocket>();
                socket->connectToHost(QHostAddress::LocalHost,
                                      static_cast<quint16>(m_server->port()));
                into.push_back(std::move(socket));
            }
            for (const auto& socket : into)
                if (!socket->waitForConnected(2000))
                    return false;
            return true;
        };
        QVERIFY(open(idle, 200));
        QVERIFY(open(slow, 20));
        const QByteArray head = "POST /functions/v1/ritual HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        int sent = 0;
        QTimer trickle;
        connect(&trickle, &QTimer::timeout, this, [&] {
            for (const auto& socket : slow)
                socket->write(head.mid(sent % head.size(), 1));
            ++sent;
        });
        trickle.start(50);
        QTRY_VERIFY(sent >= 5);

        for (int i = 0; i < 5; ++i) {
            m_upstream->respond(TestBackend::answer(completion({{"message", "still quick"}})));
            QElapsedTimer elapsed;
            elapsed.start();
            QCOMPARE(post("ritual", ritualRequest()).status, 200);
            QVERIFY2(elapsed.elapsed() < 2000, qPrintable(QString::number(elapsed.elapsed())));
        }
        for (const auto& socket : slow)
            QCOMPARE(socket->state(), QAbstractSocket::ConnectedState);
    }

    // However a head arrives, it has its time as a whole; after that the connection is
    // closed without an answer. A kept connection waiting for its next request is no
    // different.
    void aConnectionWhoseHeadIsLateIsClosed_data() {
        QTest::addColumn<QByteArray>("first"); // a whole request sent before waiting, or none
        QTest::addColumn<int>("trickleMs");    // a byte of a head this often, or 0 for silence
        const QByteArray request = "POST /functions/v1/nothing HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                   "Content-Length: 2\r\n\r\n{}";
        QTest::newRow("sends nothing") << QByteArray() << 0;
        QTest::newRow("a byte of its head every 100 ms") << QByteArray() << 100;
        QTest::newRow("kept open after an answer") << request << 0;
        QTest::newRow("trickles its second head") << request << 100;
    }

    void aConnectionWhoseHeadIsLateIsClosed() {
        QFETCH(QByteArray, first);
        QFETCH(int, trickleMs);
        ServerConfig c = config();
        c.headTimeout = 600ms;
        start(c);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(m_server->port()));
        QVERIFY(socket.waitForConnected(2000));
        if (!first.isEmpty()) {
            socket.write(first);
            QByteArray answer;
            while (!answer.contains("function.\"}") && socket.waitForReadyRead(2000))
                answer += socket.readAll();
            QVERIFY2(answer.startsWith("HTTP/1.1 404"), answer.constData());
        }
        QElapsedTimer elapsed;
        elapsed.start();
        const QByteArray head = "GET /functions/v1/ritual HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        QByteArray answered;
        for (int i = 0; socket.state() == QAbstractSocket::ConnectedState && i < 100; ++i) {
            if (trickleMs > 0)
                socket.write(head.mid(i % head.size(), 1));
            socket.waitForReadyRead(trickleMs > 0 ? trickleMs : 100);
            answered += socket.readAll();
        }
        QCOMPARE(socket.state(), QAbstractSocket::UnconnectedState);
        QVERIFY2(answered.isEmpty(), answered.constData());
        QVERIFY2(elapsed.elapsed() >= 500 && elapsed.elapsed() < 3000,
                 qPrintable(QString::number(elapsed.elapsed())));
    }

    // Past the connection cap a caller is closed at once rather than left waiting; once a
    // connection ends there is room again.
    void connectionsPastTheCapAreClosedAtOnce() {
        ServerConfig c = config();
        c.maxConnections = 3;
        start(c);
        std::vector<std::unique_ptr<QTcpSocket>> held;
        for (int i = 0; i < c.maxConnections; ++i) {
            held.push_back(std::make_unique<QTcpSocket>());
            held.back()->connectToHost(QHostAddress::LocalHost,
                                       static_cast<quint16>(m_server->port()));
            QVERIFY(held.back()->waitForConnected(2000));
        }
        QTcpSocket extra;
        extra.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(m_server->port()));
        QVERIFY(extra.waitForConnected(2000));
        QTRY_COMPARE_WITH_TIMEOUT(extra.state(), QAbstractSocket::UnconnectedState, 2000);

        held.pop_back();
        m_upstream->setFallback(TestBackend::answer(completion({{"message", "room again"}})));
        QTRY_COMPARE_WITH_TIMEOUT(post("ritual", ritualRequest()).status, 200, 5000);
    }

    void anOversizedBodyIsRefusedAndTheServerCarriesOn() {
        ServerConfig c = config();
        c.maxBody = 4096;
        start(c);
        QJsonObject big = observeRequest();
        big.insert("image", QString::fromLatin1(QByteArray(64 * 1024, 'A')));

        const BackendReply refused = post("observe-screen", big);
        QCOMPARE(refused.status, 413);
        QVERIFY(errorOf(refused).contains("4096"));
        QVERIFY(m_upstream->requests().isEmpty());

        m_upstream->respond(TestBackend::answer(completion({{"message", "still here"}})));
        QCOMPARE(post("ritual", ritualRequest()).status, 200);
    }

    void theLogHasOneLinePerRequestAndNoContent() {
        m_upstream->respond(TestBackend::answer(completion(openAppPlan)));
        QCOMPARE(post("assistant-plan", planRequest()).status, 200);
        BackendRequest wrong = Backend(m_settings).request(BackendEndpoint::ritual());
        wrong.headers = {{"apikey", "guess"}, {"x-quib-secret", "guess"}};
        wrong.body = QJsonDocument(ritualRequest()).toJson();
        QCOMPARE(QCoro::waitFor(m_client->send(wrong)).status, 401);
        m_server->stop();
        const QString log = QString::fromStdString(m_server->log());

        const QStringList lines = log.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(QRegularExpression(
                     R"(^POST /functions/v1/assistant-plan 200 \d+\.\dms in=\d+ out=\d+$)")
                     .match(lines.at(0))
                     .hasMatch(),
                 qPrintable(lines.at(0)));
        QVERIFY2(lines.at(1).startsWith("POST /functions/v1/ritual 401 "), qPrintable(lines.at(1)));
        for (const QString& secretText :
             {key, secret, QString::fromLatin1(upstreamKey), QStringLiteral("open firefox"),
              QStringLiteral("holiday photos"), QStringLiteral("Firefox")})
            QVERIFY2(!log.contains(secretText), qPrintable(secretText));
    }
};

QTEST_MAIN(TestBackendServer)
#include "tst_backendserver.moc"
