// SPDX-License-Identifier: MIT
#include "assistant/llmassistantruntime.h"
#include "backend/backend.h"
#include "backend/backendclient.h"
#include "backend/backendsettings.h"
#include "backend/backendsettingsholder.h"
#include "memory/memorystore.h"
#include "messagecapture.h"
#include "platform/fake/manualscheduler.h"
#include "testbackend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <memory>

namespace {

const QString key = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoiYW5vbiJ9.cGxhbm5lci1rZXk");
const QString secret = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef");
const QByteArray planPath = QByteArrayLiteral("/functions/v1/assistant-plan");
const QString fallbackLine = QStringLiteral("; falling back to rule-based planner");

NibbetAssistantRequest requestFor(const QString& text) {
    return NibbetAssistantRequest{1,
                                  QUuid::createUuid(),
                                  QUuid::createUuid(),
                                  QUuid::createUuid(),
                                  text,
                                  {},
                                  QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc())};
}

TestBackend::Response answer(int status, const QByteArray& body) {
    return TestBackend::answer(body, status);
}

QString onlyText(const NibbetAssistantPlan& plan) {
    return plan.steps.size() == 1 ? plan.steps.first().text() : QString();
}

} // namespace

Q_DECLARE_METATYPE(std::optional<LLMAssistantRuntime::PlanArgs>)
Q_DECLARE_METATYPE(TestBackend::Response)

class TestLLMAssistantRuntime : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestBackend> m_server;
    std::unique_ptr<ManualScheduler> m_clock;
    BackendSettingsHolder m_settings;
    std::unique_ptr<BackendClient> m_client; // on the clock, as the app's is on its scheduler
    QStringList m_memory{QStringLiteral("— Mon Mar 2 —"), QStringLiteral("08:55 [Mail] Inbox")};

    void startClockAt(const QDateTime& wall = QDateTime(QDate(2026, 3, 2), QTime(9, 0))) {
        m_client.reset();
        m_clock = std::make_unique<ManualScheduler>(wall);
        m_client = std::make_unique<BackendClient>(m_settings, *m_clock);
    }
    std::unique_ptr<LLMAssistantRuntime> makePlanner() {
        return std::make_unique<LLMAssistantRuntime>(*m_clock, *m_client,
                                                     [this] { return m_memory; });
    }
    NibbetAssistantPlan planWith(LLMAssistantRuntime& planner, const QString& text) {
        return QCoro::waitFor(planner.plan(requestFor(text)));
    }
    QJsonObject sentBody(int index = 0) const {
        return QJsonDocument::fromJson(m_server->requests().at(index).body).object();
    }
    bool traced(const QString& line) const { return MessageCapture::all().contains(line); }

private Q_SLOTS:
    void initTestCase() { MessageCapture::install(); }

    void init() {
        m_server = std::make_unique<TestBackend>();
        QVERIFY(m_server->isListening());
        m_settings.set(BackendSettings(m_server->baseUrl(), key, secret));
        startClockAt();
        MessageCapture::clear();
    }

    void cleanup() {
        const QString leak =
            MessageCapture::firstContaining({key, secret, QStringLiteral("SECRET-BODY-MARKER")});
        QVERIFY2(leak.isEmpty(), qPrintable(leak));
        m_server.reset();
    }

    void blankTextNeverReachesTheBackend() {
        auto planner = makePlanner();
        const NibbetAssistantPlan plan = planWith(*planner, QStringLiteral(" \n\t "));
        QCOMPARE(m_server->requests().size(), 0);
        QCOMPARE(plan.steps.first().kind(), NibbetAssistantPlan::Step::Kind::clarify);
        QCOMPARE(onlyText(plan), QStringLiteral("What should I help with?"));
        QVERIFY(MessageCapture::warnings().isEmpty());
        QVERIFY(traced(QStringLiteral("Planner.source = fallback")));
    }

    void requestCarriesTrimmedTextMemoryHourAndVersion_data() {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<int>("hour");
        QTest::newRow("23:30") << QTime(23, 30) << 23;
        QTest::newRow("00:10") << QTime(0, 10) << 0;
        QTest::newRow("13:59") << QTime(13, 59) << 13;
    }
    void requestCarriesTrimmedTextMemoryHourAndVersion() {
        QFETCH(QTime, time);
        QFETCH(int, hour);
        startClockAt(QDateTime(QDate(2026, 3, 2), time));
        m_server->respond(answer(200, R"({"plan":{"kind":"respond","text":"Sure."}})"), planPath);
        auto planner = makePlanner();
        planWith(*planner, QStringLiteral("  what did I do today?\n"));

        QCOMPARE(m_server->requests().size(), 1);
        const TestBackend::Request& sent = m_server->requests().first();
        QCOMPARE(sent.method, QByteArrayLiteral("POST"));
        QCOMPARE(sent.path, planPath);
        QCOMPARE(sent.header("apikey"), key.toUtf8());
        QCOMPARE(sent.header("x-quib-secret"), secret.toUtf8());
        const QJsonObject body = sentBody();
        QCOMPARE(body.keys(),
                 (QStringList{QStringLiteral("hour"), QStringLiteral("memory"),
                              QStringLiteral("schema_version"), QStringLiteral("utterance")}));
        QCOMPARE(body.value(QStringLiteral("utterance")).toString(),
                 QStringLiteral("what did I do today?"));
        QCOMPARE(body.value(QStringLiteral("memory")).toArray(),
                 QJsonArray::fromStringList(m_memory));
        QCOMPARE(body.value(QStringLiteral("hour")).toInt(-1), hour);
        QCOMPARE(body.value(QStringLiteral("schema_version")).toInt(), 2);
    }

    void memoryDigestIsTheStores() {
        QTemporaryDir dir;
        MemoryStore store(dir.path(), *m_clock);
        for (int i = 0; i < 70; ++i)
            store.record(QStringLiteral("observation"), QStringLiteral("Editor"),
                         QStringLiteral("note %1").arg(i));
        m_server->respond(answer(200, R"({"plan":{"kind":"respond","text":"ok"}})"), planPath);
        LLMAssistantRuntime planner(*m_clock, *m_client, LLMAssistantRuntime::memoryDigest(store));
        planWith(planner, QStringLiteral("summarise"));
        QCOMPARE(sentBody().value(QStringLiteral("memory")).toArray(),
                 QJsonArray::fromStringList(store.promptContext(60)));
    }

    // What a well-formed or broken answer turns into, and whether the one log line is written.
    void answersMapOrFallBack_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("fromBackend");
        QTest::addColumn<QString>("logged"); // the failure description, empty for no log line

        QTest::newRow("respond") << 200
                                 << QByteArray(R"({"plan":{"kind":"respond","text":" Hi! "}})")
                                 << true << QString();
        QTest::newRow("clarify")
            << 200
            << QByteArray(R"({"schema_version":2,"plan":{"kind":"clarify","text":"Which?"}})")
            << true << QString();
        QTest::newRow("201 accepted")
            << 201 << QByteArray(R"({"plan":{"kind":"respond","text":"ok"}})") << true << QString();
        QTest::newRow("extra keys and nulls")
            << 200
            << QByteArray(
                   R"({"x":1,"plan":{"kind":"respond","text":"ok","action":null,"args":null}})")
            << true << QString();
        QTest::newRow("blank text")
            << 200 << QByteArray(R"({"plan":{"kind":"respond","text":"  "}})") << false
            << QString();
        QTest::newRow("no text") << 200 << QByteArray(R"({"plan":{"kind":"clarify"}})") << false
                                 << QString();
        QTest::newRow("unknown kind")
            << 200 << QByteArray(R"({"plan":{"kind":"Respond","text":"hi"}})") << false
            << QString();
        QTest::newRow("unknown action")
            << 200
            << QByteArray(R"({"plan":{"kind":"localAction","action":"shell","args":{"app":"x"}}})")
            << false << QString();
        QTest::newRow("action without args")
            << 200 << QByteArray(R"({"plan":{"kind":"localAction","action":"open_app"}})") << false
            << QString();
        QTest::newRow("draft with empty body")
            << 200
            << QByteArray(
                   R"({"plan":{"kind":"localAction","action":"messages.draft","args":{"recipient":"Mom","body":""}}})")
            << false << QString();
        QTest::newRow("draft without body")
            << 200
            << QByteArray(
                   R"({"plan":{"kind":"localAction","action":"messages.draft","args":{"recipient":"Mom"}}})")
            << false << QString();
        QTest::newRow("404") << 404 << QByteArray("SECRET-BODY-MARKER") << false
                             << QStringLiteral("assistant-plan returned HTTP 404");
        QTest::newRow("500") << 500 << QByteArray(R"({"plan":{"kind":"respond","text":"ok"}})")
                             << false << QStringLiteral("assistant-plan returned HTTP 500");
        QTest::newRow("not JSON") << 200 << QByteArray("<html>SECRET-BODY-MARKER</html>") << false
                                  << QStringLiteral("the answer is not JSON");
        QTest::newRow("no plan") << 200 << QByteArray(R"({"schema_version":2})") << false
                                 << QStringLiteral("the answer has no \"plan\"");
        QTest::newRow("text of the wrong type")
            << 200 << QByteArray(R"({"plan":{"kind":"respond","text":5}})") << false
            << QStringLiteral("the answer's \"text\" has the wrong type");
        QTest::newRow("array") << 200 << QByteArray("[]") << false
                               << QStringLiteral("the answer is not a JSON object");
    }
    void answersMapOrFallBack() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, fromBackend);
        QFETCH(QString, logged);
        m_server->respond(answer(status, body), planPath);
        auto planner = makePlanner();
        // The offline planner answers this with its fixed help text.
        const NibbetAssistantPlan plan = planWith(*planner, QStringLiteral("hello there"));

        QCOMPARE(plan.steps.size(), 1);
        QCOMPARE(onlyText(plan).startsWith(QLatin1String("I can safely plan")), !fromBackend);
        QVERIFY(traced(fromBackend ? QStringLiteral("Planner.source = backend")
                                   : QStringLiteral("Planner.source = fallback")));
        if (logged.isEmpty()) {
            QCOMPARE(MessageCapture::warnings(), QStringList());
        } else {
            QCOMPARE(MessageCapture::warnings().size(), 1);
            const QString line = MessageCapture::warnings().first();
            QVERIFY2(line.startsWith(QStringLiteral("Nibbet: assistant-plan failed (") + logged),
                     qPrintable(line));
            QVERIFY2(line.endsWith(fallbackLine), qPrintable(line));
        }
    }

    void localActionTakesOurRiskNotTheBackends() {
        m_server->respond(
            answer(
                200,
                R"({"plan":{"kind":"localAction","action":"open_app","args":{"app":" Safari "},"risk":"critical"}})"),
            planPath);
        auto planner = makePlanner();
        const NibbetAssistantRequest request = requestFor(QStringLiteral("open my browser"));
        const NibbetAssistantPlan plan = QCoro::waitFor(planner->plan(request));

        QCOMPARE(plan.requestId, request.requestId);
        QCOMPARE(plan.steps.size(), 1);
        QCOMPARE(plan.steps.first().kind(), NibbetAssistantPlan::Step::Kind::localAction);
        const NibbetCommandEnvelope& envelope = *plan.steps.first().command();
        QCOMPARE(envelope.action, QStringLiteral("open_app"));
        QCOMPARE(envelope.risk, NibbetRiskLevel::low);
        QCOMPARE(envelope.requiredCapability, QStringLiteral("local.open_app"));
        QCOMPARE(envelope.arguments,
                 (NibbetJSONValue::Object{{QStringLiteral("bundle_id_or_name"),
                                           NibbetJSONValue::string(QStringLiteral("Safari"))}}));
        QCOMPARE(envelope.actorUserId, request.userId);
        QCOMPARE(envelope.targetDeviceId, std::optional(request.deviceId));
        QCOMPARE(envelope.idempotencyKey, envelope.idempotencyKey.toUpper());
        QVERIFY(envelope.idempotencyKey !=
                envelope.commandId.toString(QUuid::WithoutBraces).toUpper());
        QCOMPARE(envelope.createdAt, m_clock->wallTime().toUTC());
        QCOMPARE(envelope.expiresAt, envelope.createdAt.addSecs(300));
    }

    void localArgumentsFollowTheirRules_data() {
        using Args = LLMAssistantRuntime::PlanArgs;
        QTest::addColumn<QString>("action");
        QTest::addColumn<std::optional<Args>>("args");
        QTest::addColumn<NibbetJSONValue::Object>("expected");
        const auto text = [](const char* s) {
            return NibbetJSONValue::string(QString::fromUtf8(s));
        };

        QTest::newRow("url trimmed")
            << QStringLiteral("open_url")
            << std::optional(Args{QStringLiteral(" https://a.example/ "), {}, {}, {}})
            << NibbetJSONValue::Object{{QStringLiteral("url"), text("https://a.example/")}};
        QTest::newRow("blank url")
            << QStringLiteral("open_url") << std::optional(Args{QStringLiteral("  "), {}, {}, {}})
            << NibbetJSONValue::Object{};
        QTest::newRow("app under the wrong action")
            << QStringLiteral("open_url") << std::optional(Args{{}, QStringLiteral("Mail"), {}, {}})
            << NibbetJSONValue::Object{};
        QTest::newRow("draft keeps the body as sent")
            << QStringLiteral("messages.draft")
            << std::optional(Args{{}, {}, QStringLiteral(" Mom "), QStringLiteral(" late \n")})
            << NibbetJSONValue::Object{{QStringLiteral("recipient"), text("Mom")},
                                       {QStringLiteral("body"), text(" late \n")}};
        QTest::newRow("draft to nobody")
            << QStringLiteral("messages.draft")
            << std::optional(Args{{}, {}, QStringLiteral(" "), QStringLiteral("hi")})
            << NibbetJSONValue::Object{};
        QTest::newRow("no args") << QStringLiteral("open_app") << std::optional<Args>()
                                 << NibbetJSONValue::Object{};
    }
    void localArgumentsFollowTheirRules() {
        QFETCH(QString, action);
        QFETCH(std::optional<LLMAssistantRuntime::PlanArgs>, args);
        QFETCH(NibbetJSONValue::Object, expected);
        QCOMPARE(LLMAssistantRuntime::localArguments(action, args), expected);
    }

    // Transport failures: each falls back and logs its own description, never a secret.
    void transportFailuresFallBack_data() {
        QTest::addColumn<TestBackend::Response>("response");
        QTest::addColumn<QString>("logged");
        TestBackend::Response hangUp;
        hangUp.hangUp = true;
        QTest::newRow("closed before answering")
            << hangUp << QStringLiteral("Could not reach the backend");
        // Promises 1000 bytes, sends a few and hangs up.
        TestBackend::Response cut = answer(200, R"({"plan":{"kind":)");
        cut.declareLength = false;
        cut.headers = {{QByteArrayLiteral("Content-Length"), QByteArrayLiteral("1000")}};
        QTest::newRow("closed mid-answer") << cut << QStringLiteral("Could not reach the backend");
        TestBackend::Response huge = answer(200, QByteArray(Backend::maxAnswerBytes + 1, ' '));
        QTest::newRow("over the size cap")
            << huge << QStringLiteral("The backend's answer is larger than");
    }
    void transportFailuresFallBack() {
        QFETCH(TestBackend::Response, response);
        QFETCH(QString, logged);
        // Qt sends a request again when its connection closed before any answer: every
        // attempt gets the same.
        m_server->setFallback(response);
        auto planner = makePlanner();
        const NibbetAssistantPlan plan = planWith(*planner, QStringLiteral("hello"));
        QVERIFY(onlyText(plan).startsWith(QLatin1String("I can safely plan")));
        QCOMPARE(MessageCapture::warnings().size(), 1);
        QVERIFY2(MessageCapture::warnings().first().startsWith(
                     QStringLiteral("Nibbet: assistant-plan failed (") + logged),
                 qPrintable(MessageCapture::warnings().first()));
    }

    // The planner's own client gives up 20 s into an exchange that is still trickling in.
    void twentySecondsIsTheLimit() {
        TestBackend::Response slow = answer(200, R"({"plan":{"kind":"respond","text":"late"}})");
        slow.delay = 30;
        m_server->respond(slow, planPath);
        auto planner = makePlanner();
        QCoro::Task<NibbetAssistantPlan> pending = planner->plan(requestFor(QStringLiteral("hi")));
        QSignalSpy arrived(m_server.get(), &TestBackend::requestReceived);
        QVERIFY(arrived.wait(5000));
        m_clock->advance(19.9);
        QVERIFY(MessageCapture::warnings().isEmpty());
        m_clock->advance(0.1);
        const NibbetAssistantPlan plan = QCoro::waitFor(std::move(pending));
        QVERIFY(onlyText(plan).startsWith(QLatin1String("I can safely plan")));
        QCOMPARE(MessageCapture::warnings(),
                 QStringList{QStringLiteral("Nibbet: assistant-plan failed (The backend did not "
                                            "answer within 20 seconds.)") +
                             fallbackLine});
    }

    void noBackendFallsBackAtOnce() {
        m_settings.set(BackendSettings());
        auto planner = makePlanner();
        const NibbetAssistantPlan plan = planWith(*planner, QStringLiteral("open Mail"));
        QCOMPARE(m_server->requests().size(), 0);
        QCOMPARE(plan.steps.first().command()->action, QStringLiteral("open_app"));
        QCOMPARE(MessageCapture::warnings().size(), 1);
        QVERIFY(MessageCapture::warnings().first().startsWith(
            QStringLiteral("Nibbet: assistant-plan failed (No backend configured")));
    }

    // A planner keeps no address, key or secret of its own: each plan asks with the settings
    // as they are then, and one made before any backend was set up uses it once there is one.
    void eachPlanUsesTheSettingsAsTheyAreThen() {
        const BackendSettings configured = m_settings.settings();
        m_settings.set(BackendSettings());
        auto planner = makePlanner();
        QCOMPARE(planWith(*planner, QStringLiteral("open Mail")).steps.first().command()->action,
                 QStringLiteral("open_app"));
        QCOMPARE(m_server->requests().size(), 0);

        m_server->respond(answer(200, R"({"plan":{"kind":"respond","text":"First."}})"), planPath);
        m_settings.set(configured);
        QCOMPARE(onlyText(planWith(*planner, QStringLiteral("hello"))), QStringLiteral("First."));
        QCOMPARE(m_server->requests().size(), 1);

        TestBackend other;
        QVERIFY(other.isListening());
        other.respond(answer(200, R"({"plan":{"kind":"respond","text":"Second."}})"), planPath);
        const QString otherKey =
            QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoiYW5vbiJ9.b3RoZXI");
        const QString otherSecret = QStringLiteral("ffffeeeeddddccccbbbbaaaa9999888877776666");
        m_settings.set(BackendSettings(other.baseUrl(), otherKey, otherSecret));
        QCOMPARE(onlyText(planWith(*planner, QStringLiteral("hello"))), QStringLiteral("Second."));
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(other.requests().size(), 1);
        QCOMPARE(other.requests().first().path, planPath);
        QCOMPARE(other.requests().first().header("apikey"), otherKey.toUtf8());
        QCOMPARE(other.requests().first().header("x-quib-secret"), otherSecret.toUtf8());
        QVERIFY(traced(QStringLiteral("Planner.source = backend")));
    }
};

QTEST_GUILESS_MAIN(TestLLMAssistantRuntime)
#include "tst_llmassistantruntime.moc"
