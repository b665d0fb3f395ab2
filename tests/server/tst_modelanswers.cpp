// SPDX-License-Identifier: MIT
// What the server makes of a model's answer before the app sees it, and of the Base64 it is
// handed: the checks that stand between a model's free text and the app's strict decoders.
#include "server/backendfunction.h"
#include "server/base64.h"
#include "server/observefunction.h"
#include "server/planfunction.h"

#include <QTest>

namespace {

using json = nlohmann::json;

QByteArray text(const json& value) {
    return QByteArray::fromStdString(value.dump());
}

} // namespace

class TestModelAnswers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void plans_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("plan"); // empty: not usable

        const auto row = [](const char* name, const json& answer, const json& plan) {
            QTest::newRow(name) << text(answer) << (plan.is_null() ? QByteArray() : text(plan));
        };
        row("respond, trimmed", {{"kind", "respond"}, {"text", " Hello! \n"}, {"action", nullptr}},
            {{"kind", "respond"}, {"text", "Hello!"}});
        row("clarify", {{"kind", "clarify"}, {"text", "Which app?"}},
            {{"kind", "clarify"}, {"text", "Which app?"}});
        row("respond with blank text", {{"kind", "respond"}, {"text", "  "}}, nullptr);
        row("clarify with null text", {{"kind", "clarify"}, {"text", nullptr}}, nullptr);
        row("open_url keeps only the url",
            {{"kind", "localAction"},
             {"action", "open_url"},
             {"args", {{"url", " https://example.org/a?b=c "}, {"app", nullptr}}},
             {"risk", "low"}},
            {{"kind", "localAction"},
             {"action", "open_url"},
             {"args", {{"url", "https://example.org/a?b=c"}}}});
        row("open_url to a file",
            {{"kind", "localAction"},
             {"action", "open_url"},
             {"args", {{"url", "file:///etc/passwd"}}}},
            nullptr);
        row("open_app without app",
            {{"kind", "localAction"},
             {"action", "open_app"},
             {"args", {{"url", "https://example.org"}}}},
            nullptr);
        row("draft keeps its body as written",
            {{"kind", "localAction"},
             {"action", "messages.draft"},
             {"args", {{"recipient", " Mom "}, {"body", " running late "}}},
             {"text", "Drafting it."}},
            {{"kind", "localAction"},
             {"action", "messages.draft"},
             {"args", {{"recipient", "Mom"}, {"body", " running late "}}},
             {"text", "Drafting it."}});
        row("draft without body",
            {{"kind", "localAction"},
             {"action", "messages.draft"},
             {"args", {{"recipient", "Mom"}, {"body", ""}}}},
            nullptr);
        row("action outside the three",
            {{"kind", "localAction"}, {"action", "shell"}, {"args", {{"app", "rm"}}}}, nullptr);
        row("action of the wrong case",
            {{"kind", "localAction"}, {"action", "Open_App"}, {"args", {{"app", "Files"}}}},
            nullptr);
        row("args not an object",
            {{"kind", "localAction"}, {"action", "open_app"}, {"args", "Files"}}, nullptr);
        row("kind of the wrong case", {{"kind", "Respond"}, {"text", "Hi"}}, nullptr);
        row("no kind", {{"text", "Hi"}}, nullptr);
        row("not an object", json::array({"respond"}), nullptr);
    }

    void plans() {
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, plan);

        std::string why;
        const auto made = PlanFunction::usablePlan(json::parse(answer.toStdString()), &why);
        if (plan.isEmpty()) {
            QVERIFY(!made);
            QVERIFY(!why.empty());
        } else {
            QVERIFY2(made, why.c_str());
            QCOMPARE(text(*made), plan);
        }
    }

    void observations_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("observation"); // empty: not usable

        const auto row = [](const char* name, const json& answer, const json& observation) {
            QTest::newRow(name) << text(answer)
                                << (observation.is_null() ? QByteArray() : text(observation));
        };
        row("nulls dropped",
            {{"observation", "Coding"},
             {"shouldNudge", false},
             {"nudgeText", nullptr},
             {"mood", nullptr},
             {"suggestedAction", nullptr}},
            {{"observation", "Coding"}, {"shouldNudge", false}});
        row("everything kept",
            {{"observation", "Chatting"},
             {"shouldNudge", true},
             {"nudgeText", " Say hi "},
             {"mood", "communicating"},
             {"suggestedAction", {{"kind", "messages.draft"}, {"detail", "to Mom: hi"}}}},
            {{"observation", "Chatting"},
             {"shouldNudge", true},
             {"nudgeText", "Say hi"},
             {"mood", "communicating"},
             {"suggestedAction", {{"kind", "messages.draft"}, {"detail", "to Mom: hi"}}}});
        row("unknown mood and action kind dropped",
            {{"observation", "Gaming"},
             {"shouldNudge", false},
             {"mood", "excited"},
             {"suggestedAction", {{"kind", "run"}, {"detail", "x"}}}},
            {{"observation", "Gaming"}, {"shouldNudge", false}});
        row("flag as text", {{"observation", "Coding"}, {"shouldNudge", "false"}}, nullptr);
        row("no observation", {{"shouldNudge", false}}, nullptr);
        row("observation not text", {{"observation", 3}, {"shouldNudge", false}}, nullptr);
    }

    void observations() {
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, observation);

        std::string why;
        const auto made =
            ObserveFunction::usableObservation(json::parse(answer.toStdString()), &why);
        if (observation.isEmpty()) {
            QVERIFY(!made);
        } else {
            QVERIFY2(made, why.c_str());
            QCOMPARE(text(*made), observation);
        }
    }

    void theObjectInAModelsMessage_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QByteArray>("object"); // empty: none

        QTest::newRow("bare") << R"({"message":"hi"})" << QByteArray(R"({"message":"hi"})");
        QTest::newRow("fenced") << "```json\n{\"message\": \"hi\"}\n```"
                                << QByteArray(R"({"message":"hi"})");
        QTest::newRow("with chatter")
            << "Here you go: {\"message\": \"hi\"} Enjoy!" << QByteArray(R"({"message":"hi"})");
        QTest::newRow("an array") << R"(["hi"])" << QByteArray();
        QTest::newRow("prose") << "Hello there" << QByteArray();
        QTest::newRow("broken") << R"({"message": "hi")" << QByteArray();
    }

    void theObjectInAModelsMessage() {
        QFETCH(QString, content);
        QFETCH(QByteArray, object);

        const auto found = BackendFunction::objectIn(content.toStdString());
        QCOMPARE(found ? text(*found) : QByteArray(), object);
    }

    void base64_data() {
        QTest::addColumn<QByteArray>("encoded");
        QTest::addColumn<bool>("valid");

        for (const QByteArray& bytes : {QByteArray("a"), QByteArray("ab"), QByteArray("abc"),
                                        QByteArray("\xff\xd8\xff\x00\x10", 5)})
            QTest::newRow(bytes.toHex().constData()) << bytes.toBase64() << true;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("no padding") << QByteArray("YWI") << false;
        QTest::newRow("url alphabet") << QByteArray("-_8=") << false;
        QTest::newRow("line break") << QByteArray("YWJj\nYWJj") << false;
        QTest::newRow("padding inside") << QByteArray("YQ==YWJj") << false;
        QTest::newRow("stray bits before padding") << QByteArray("YR==") << false;
    }

    void base64() {
        QFETCH(QByteArray, encoded);
        QFETCH(bool, valid);

        QCOMPARE(Base64::isValid(encoded.toStdString()), valid);
        const auto decoded = Base64::decode(encoded.toStdString());
        QCOMPARE(decoded.has_value(), valid);
        if (valid)
            QCOMPARE(QByteArray::fromStdString(*decoded), QByteArray::fromBase64(encoded));
    }
};

QTEST_GUILESS_MAIN(TestModelAnswers)
#include "tst_modelanswers.moc"
