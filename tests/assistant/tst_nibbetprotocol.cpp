// SPDX-License-Identifier: MIT
#include "assistant/nibbetactiondecision.h"
#include "assistant/nibbetactiondescriptor.h"
#include "assistant/nibbetassistantplan.h"
#include "assistant/nibbetassistantrequest.h"
#include "assistant/nibbetcommandenvelope.h"
#include "assistant/nibbetcommandresult.h"
#include "assistant/nibbetwire.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <cmath>
#include <functional>

namespace {
const QUuid idA = QUuid::fromString(QStringLiteral("6f1c2b3a-9d4e-4f5a-8b6c-7d8e9f0a1b2c"));
const QUuid idB = QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-0000000000ab"));
const QDateTime t0 =
    QDateTime::fromString(QStringLiteral("2026-03-02T09:00:01.250Z"), Qt::ISODateWithMs);

NibbetCommandEnvelope fullEnvelope() {
    return NibbetCommandEnvelope{
        1,
        idA,
        QStringLiteral("KEY-1"),
        idB,
        idA,
        idB,
        idA,
        idB,
        QStringLiteral("open_url"),
        NibbetRiskLevel::low,
        QStringLiteral("local.open_url"),
        {{QStringLiteral("url"), NibbetJSONValue::string(QStringLiteral("https://example.org"))},
         {QStringLiteral("n"), NibbetJSONValue::number(1.5)},
         {QStringLiteral("nested"),
          NibbetJSONValue::object(
              {{QStringLiteral("list"),
                NibbetJSONValue::array({NibbetJSONValue::boolean(false), NibbetJSONValue::null(),
                                        NibbetJSONValue::number(-3)})}})}},
        t0.addSecs(300),
        t0,
        QStringLiteral("sig")};
}

NibbetCommandEnvelope minimalEnvelope() {
    NibbetCommandEnvelope e = fullEnvelope();
    e.targetDeviceId.reset();
    e.conversationId.reset();
    e.actorSignature.reset();
    e.arguments.clear();
    return e;
}

QByteArray wire(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QJsonValue parse(const QByteArray& text) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    Q_ASSERT(error.error == QJsonParseError::NoError);
    return doc.object();
}

// Encodes, writes as text, reads back and decodes; the record must come back unchanged.
template <typename T>
void checkRoundTrip(const T& record) {
    QString error;
    const std::optional<T> back = T::fromJson(parse(wire(record.toJson())), &error);
    QVERIFY2(back.has_value(), qPrintable(error));
    QVERIFY(*back == record);
    QCOMPARE(qHash(*back), qHash(record));
}

QStringList keys(const QJsonObject& o) {
    QStringList k = o.keys();
    k.sort();
    return k;
}

// Decodes `json` as the record named `type`; answers the error, or empty on success.
QString decodeError(const QString& type, const QByteArray& json) {
    const QJsonValue v = parse(json);
    QString error;
    bool ok = false;
    if (type == QLatin1String("envelope"))
        ok = NibbetCommandEnvelope::fromJson(v, &error).has_value();
    else if (type == QLatin1String("plan"))
        ok = NibbetAssistantPlan::fromJson(v, &error).has_value();
    else if (type == QLatin1String("step"))
        ok = NibbetAssistantPlan::Step::fromJson(v, &error).has_value();
    else if (type == QLatin1String("result"))
        ok = NibbetCommandResult::fromJson(v, &error).has_value();
    else if (type == QLatin1String("decision"))
        ok = NibbetActionDecision::fromJson(v, &error).has_value();
    else if (type == QLatin1String("descriptor"))
        ok = NibbetActionDescriptor::fromJson(v, &error).has_value();
    else if (type == QLatin1String("request"))
        ok = NibbetAssistantRequest::fromJson(v, &error).has_value();
    if (ok)
        return {};
    return error.isEmpty() ? QStringLiteral("(failed without a description)") : error;
}

// An envelope object with one key replaced (or removed when `value` is undefined).
QByteArray envelopeWith(const QString& key, const QJsonValue& value) {
    QJsonObject o = fullEnvelope().toJson();
    if (value.isUndefined())
        o.remove(key);
    else
        o.insert(key, value);
    return wire(o);
}

QByteArray resultWith(const QString& key, const QJsonValue& value) {
    QJsonObject o =
        NibbetCommandResult{1, idA, NibbetCommandStatus::succeeded, {}, {}, t0}.toJson();
    if (value.isUndefined())
        o.remove(key);
    else
        o.insert(key, value);
    return wire(o);
}
} // namespace

class TestNibbetProtocol : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recordsRoundTrip() {
        checkRoundTrip(fullEnvelope());
        checkRoundTrip(minimalEnvelope());
        checkRoundTrip(
            NibbetAssistantRequest{1, idA, idB, idA, QStringLiteral("open Notes ✓"), {}, t0});
        checkRoundTrip(
            NibbetAssistantPlan{1,
                                idA,
                                {NibbetAssistantPlan::Step::localAction(fullEnvelope()),
                                 NibbetAssistantPlan::Step::remoteCommand(minimalEnvelope()),
                                 NibbetAssistantPlan::Step::clarify(QStringLiteral("Which app?")),
                                 NibbetAssistantPlan::Step::respond(QStringLiteral("Hi"))}});
        checkRoundTrip(NibbetActionDecision{1, NibbetActionDecision::Outcome::needsApproval,
                                            QStringLiteral("why"),
                                            NibbetApprovalPolicy::askEveryTime});
        checkRoundTrip(NibbetActionDecision{2, NibbetActionDecision::Outcome::allow, {}, {}});
        checkRoundTrip(NibbetCommandResult{
            1,
            idB,
            NibbetCommandStatus::awaitingApproval,
            {{QStringLiteral("action"), NibbetJSONValue::string(QStringLiteral("open_app"))}},
            QStringLiteral("boom"),
            t0});
        checkRoundTrip(NibbetActionDescriptor{QStringLiteral("messages.draft"),
                                              1,
                                              NibbetRiskLevel::critical,
                                              {QStringLiteral("automation:Messages")},
                                              true,
                                              false,
                                              true});
    }

    void everyRawValueRoundTrips() {
        for (const NibbetRiskLevel risk : NibbetRiskLevels::allCases)
            QCOMPARE(NibbetRiskLevels::fromRawValue(NibbetRiskLevels::rawValue(risk)), risk);
        for (const NibbetApprovalPolicy p : NibbetApprovalPolicies::allCases)
            QCOMPARE(NibbetApprovalPolicies::fromRawValue(NibbetApprovalPolicies::rawValue(p)), p);
        for (const NibbetCommandStatus s : NibbetCommandStatuses::allCases)
            QCOMPARE(NibbetCommandStatuses::fromRawValue(NibbetCommandStatuses::rawValue(s)), s);
        QCOMPARE(NibbetCommandStatuses::rawValue(NibbetCommandStatus::awaitingApproval),
                 QStringLiteral("awaiting_approval"));
        QCOMPARE(NibbetApprovalPolicies::rawValue(NibbetApprovalPolicy::allowUntilExpiry),
                 QStringLiteral("allow_until_expiry"));
        QCOMPARE(NibbetActionDecision::rawValue(NibbetActionDecision::Outcome::needsApproval),
                 QStringLiteral("needs_approval"));
    }

    void keysAreWrittenInEachRecordsStyle() {
        QCOMPARE(keys(fullEnvelope().toJson()),
                 QStringList({"action", "actorDeviceId", "actorSignature", "actorUserId",
                              "arguments", "commandId", "conversationId", "createdAt", "expiresAt",
                              "idempotencyKey", "requiredCapability", "risk", "schemaVersion",
                              "targetDeviceId", "targetUserId"}));
        // Absent optionals are left out, never written as null; empty arguments are {}.
        const QJsonObject minimal = minimalEnvelope().toJson();
        QCOMPARE(minimal.size(), 12);
        QVERIFY(minimal.value(QLatin1String("arguments")).isObject());
        const NibbetActionDecision bare{1, NibbetActionDecision::Outcome::deny, {}, {}};
        QCOMPARE(keys(bare.toJson()), QStringList({"outcome", "schema_version"}));
        const NibbetActionDecision asking{1,
                                          NibbetActionDecision::Outcome::needsApproval,
                                          {},
                                          NibbetApprovalPolicy::askEveryTime};
        QCOMPARE(asking.toJson().value(QLatin1String("required_approval_policy")),
                 QJsonValue(QStringLiteral("ask_every_time")));
        const NibbetCommandResult failed{
            1, idA, NibbetCommandStatus::failed, {}, QStringLiteral("x"), t0};
        QCOMPARE(keys(failed.toJson()), QStringList({"command_id", "completed_at", "error_message",
                                                     "output", "schema_version", "status"}));
        QCOMPARE(keys(NibbetAssistantPlan{1, idA, {}}.toJson()),
                 QStringList({"request_id", "schema_version", "steps"}));
        QCOMPARE(keys(NibbetAssistantRequest{1, idA, idA, idA, {}, {}, t0}.toJson()),
                 QStringList({"context", "createdAt", "deviceId", "requestId", "schemaVersion",
                              "text", "userId"}));
        QCOMPARE(wire(NibbetAssistantPlan::Step::clarify(QStringLiteral("x")).toJson()),
                 QByteArray(R"({"clarify":{"_0":"x"}})"));
        const QJsonObject local =
            NibbetAssistantPlan::Step::localAction(minimalEnvelope()).toJson();
        QCOMPARE(local.value(QLatin1String("localAction"))
                     .toObject()
                     .value(QLatin1String("_0"))
                     .toObject(),
                 minimalEnvelope().toJson());
    }

    void uuidsAndDatesOnTheWire() {
        const QJsonObject o = fullEnvelope().toJson();
        QCOMPARE(o.value(QLatin1String("commandId")).toString(),
                 QStringLiteral("6F1C2B3A-9D4E-4F5A-8B6C-7D8E9F0A1B2C"));
        QCOMPARE(o.value(QLatin1String("createdAt")).toString(),
                 QStringLiteral("2026-03-02T09:00:01.250Z"));
        QCOMPARE(NibbetWire::parseUuid(QStringLiteral("6f1c2b3a-9D4E-4f5a-8b6c-7d8e9f0a1b2c")),
                 idA);
        QCOMPARE(NibbetWire::parseUuid(QStringLiteral("{6f1c2b3a-9d4e-4f5a-8b6c-7d8e9f0a1b2c}")),
                 std::nullopt);
        // Another zone reads as the same instant and is written back in UTC.
        QCOMPARE(NibbetWire::parseDate(QStringLiteral("2026-03-02T10:00:01.250+01:00")), t0);
    }

    void decoding_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error"); // empty: decodes; "*": fails with any description

        const QString any = QStringLiteral("*");
        QTest::newRow("missing required key")
            << "envelope" << envelopeWith(QStringLiteral("idempotencyKey"), QJsonValue()) << any;
        QTest::newRow("required key null")
            << "envelope" << envelopeWith(QStringLiteral("action"), QJsonValue::Null) << any;
        QTest::newRow("wrong type: number as text")
            << "envelope" << envelopeWith(QStringLiteral("schemaVersion"), QStringLiteral("1"))
            << any;
        QTest::newRow("wrong type: fractional integer")
            << "envelope" << envelopeWith(QStringLiteral("schemaVersion"), 1.5) << any;
        QTest::newRow("wrong type: arguments as array")
            << "envelope" << envelopeWith(QStringLiteral("arguments"), QJsonArray()) << any;
        QTest::newRow("risk raw value capitalised")
            << "envelope" << envelopeWith(QStringLiteral("risk"), QStringLiteral("Low")) << any;
        QTest::newRow("uuid in braces")
            << "envelope"
            << envelopeWith(QStringLiteral("commandId"),
                            QStringLiteral("{6F1C2B3A-9D4E-4F5A-8B6C-7D8E9F0A1B2C}"))
            << any;
        QTest::newRow("uuid lower case")
            << "envelope"
            << envelopeWith(QStringLiteral("commandId"),
                            QStringLiteral("6f1c2b3a-9d4e-4f5a-8b6c-7d8e9f0a1b2c"))
            << QString();
        QTest::newRow("date without zone")
            << "envelope"
            << envelopeWith(QStringLiteral("expiresAt"), QStringLiteral("2026-03-02T09:00:00"))
            << any;
        QTest::newRow("date whose offset carries it past year 9999")
            << "envelope"
            << envelopeWith(QStringLiteral("createdAt"),
                            QStringLiteral("9999-12-31T23:00:00-02:00"))
            << any;
        QTest::newRow("date whose offset carries it before year 1")
            << "envelope"
            << envelopeWith(QStringLiteral("createdAt"),
                            QStringLiteral("0001-01-01T00:30:00+01:00"))
            << any;
        QTest::newRow("optional null reads as absent")
            << "envelope" << envelopeWith(QStringLiteral("conversationId"), QJsonValue::Null)
            << QString();
        QTest::newRow("optional of wrong type")
            << "envelope" << envelopeWith(QStringLiteral("actorSignature"), 7) << any;
        QTest::newRow("unknown extra key ignored")
            << "envelope" << envelopeWith(QStringLiteral("colour"), QStringLiteral("red"))
            << QString();
        QTest::newRow("status awaiting_approval")
            << "result" << resultWith(QStringLiteral("status"), QStringLiteral("awaiting_approval"))
            << QString();
        QTest::newRow("status capitalised")
            << "result" << resultWith(QStringLiteral("status"), QStringLiteral("Awaiting_approval"))
            << any;
        QTest::newRow("result without completed_at")
            << "result" << resultWith(QStringLiteral("completed_at"), QJsonValue()) << any;
        QTest::newRow("result output null reads as empty")
            << "result" << resultWith(QStringLiteral("output"), QJsonValue::Null) << QString();
        QTest::newRow("two step keys")
            << "step" << QByteArray(R"({"clarify":{"_0":"a"},"respond":{"_0":"b"}})")
            << "Invalid number of keys found, expected one.";
        QTest::newRow("no step key") << "step" << QByteArray(R"({"note":1})")
                                     << "Invalid number of keys found, expected one.";
        QTest::newRow("step with extra key")
            << "step" << QByteArray(R"({"clarify":{"_0":"x"},"note":1})") << QString();
        QTest::newRow("step without _0") << "step" << QByteArray(R"({"respond":{"0":"x"}})") << any;
        QTest::newRow("step payload of wrong type")
            << "step" << QByteArray(R"({"clarify":{"_0":3}})") << any;
        QTest::newRow("localAction with a broken envelope")
            << "step" << QByteArray(R"({"localAction":{"_0":{"action":"open_url"}}})") << any;
        QTest::newRow("plan whose second step is bad")
            << "plan"
            << QByteArray(
                   R"({"request_id":"6F1C2B3A-9D4E-4F5A-8B6C-7D8E9F0A1B2C","steps":[)"
                   R"({"respond":{"_0":"ok"}},{"clarify":{"_0":"a"},"respond":{"_0":"b"}}]})")
            << "Invalid number of keys found, expected one.";
        QTest::newRow("decision policy capitalised")
            << "decision" << QByteArray(R"({"outcome":"deny","required_approval_policy":"Deny"})")
            << any;
        QTest::newRow("decision reason null")
            << "decision" << QByteArray(R"({"outcome":"allow","reason":null})") << QString();
        QTest::newRow("descriptor permission not text")
            << "descriptor"
            << QByteArray(
                   R"({"name":"x","schemaVersion":1,"risk":"low","requiredLocalPermissions":[1],)"
                   R"("requiresUserConfirmation":true,"supportsDryRun":true,"idempotencyKeyRequired":true})")
            << any;
        QTest::newRow("request context missing") << "request" << wire([] {
            QJsonObject o = NibbetAssistantRequest{1, idA, idA, idA, {}, {}, t0}.toJson();
            o.remove(QStringLiteral("context"));
            return o;
        }()) << any;
    }

    void decoding() {
        QFETCH(QString, type);
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        const QString got = decodeError(type, json);
        if (error == QLatin1String("*"))
            QVERIFY2(!got.isEmpty(), "decoded although it should fail");
        else
            QCOMPARE(got, error);
    }

    void defaultsWhenReading() {
        const auto result = NibbetCommandResult::fromJson(
            parse(R"({"command_id":"6f1c2b3a-9d4e-4f5a-8b6c-7d8e9f0a1b2c","status":"succeeded",)"
                  R"("completed_at":"2026-03-02T09:00:01.250Z"})"));
        QVERIFY(result);
        QCOMPARE(result->schemaVersion, 1);
        QVERIFY(result->output.isEmpty());
        QCOMPARE(result->errorMessage, std::nullopt);
        QCOMPARE(result->commandId, idA);

        const auto decision =
            NibbetActionDecision::fromJson(parse(R"({"outcome":"needs_approval"})"));
        QVERIFY(decision);
        QCOMPARE(decision->schemaVersion, 1);
        QCOMPARE(decision->outcome, NibbetActionDecision::Outcome::needsApproval);

        const auto envelope = NibbetCommandEnvelope::fromJson(
            parse(envelopeWith(QStringLiteral("conversationId"), QJsonValue::Null)));
        QVERIFY(envelope);
        QCOMPARE(envelope->conversationId, std::nullopt);
        QVERIFY(!envelope->toJson().contains(QLatin1String("conversationId")));
    }

    void jsonValueKindsStayApart() {
        const auto args = NibbetJSONValue::fromJson(parse(R"({"one":1,"yes":true,"half":0.5})"));
        QVERIFY(args);
        const NibbetJSONValue::Object o = *args->objectValue();
        QCOMPARE(o.value(QStringLiteral("one")), NibbetJSONValue::number(1.0));
        QCOMPARE(o.value(QStringLiteral("yes")), NibbetJSONValue::boolean(true));
        QVERIFY(o.value(QStringLiteral("one")) != o.value(QStringLiteral("yes")));
        QCOMPARE(o.value(QStringLiteral("half")).numberValue(), 0.5);
        QVERIFY(NibbetJSONValue::number(std::nan("")) != NibbetJSONValue::number(std::nan("")));
        QVERIFY(NibbetJSONValue::null() != NibbetJSONValue::string(QString()));
        QCOMPARE(qHash(NibbetJSONValue::number(0.0)), qHash(NibbetJSONValue::number(-0.0)));

        QString error;
        QVERIFY(!NibbetJSONValue::fromJson(QJsonValue(QJsonValue::Undefined), &error));
        QCOMPARE(error, QStringLiteral("Unsupported JSON value"));
    }

    void addingArgumentsOverridesAndKeepsTheRest() {
        NibbetCommandEnvelope e = fullEnvelope();
        e.arguments.insert(QStringLiteral("dry_run"), NibbetJSONValue::boolean(false));
        const NibbetCommandEnvelope added =
            e.addingArguments({{QStringLiteral("dry_run"), NibbetJSONValue::boolean(true)}});
        QCOMPARE(added.arguments.value(QStringLiteral("dry_run")), NibbetJSONValue::boolean(true));
        QCOMPARE(added.arguments.size(), e.arguments.size());
        QCOMPARE(added.arguments.value(QStringLiteral("url")),
                 e.arguments.value(QStringLiteral("url")));
        QCOMPARE(added.commandId, e.commandId);
        NibbetCommandEnvelope back = added;
        back.arguments = e.arguments;
        QVERIFY(back == e);
    }
};

QTEST_GUILESS_MAIN(TestNibbetProtocol)
#include "tst_nibbetprotocol.moc"
