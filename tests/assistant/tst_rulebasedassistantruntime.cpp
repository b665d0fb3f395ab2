// SPDX-License-Identifier: MIT
#include "assistant/rulebasedassistantruntime.h"
#include "platform/fake/manualscheduler.h"

#include <QCoro/QCoroTask>
#include <QTest>

namespace {
const QString help = QStringLiteral(
    "I can safely plan: open <app>, paste a URL, or message <recipient>: <body>. (I need the "
    "network to answer questions about your day.)");

NibbetAssistantRequest request(const QString& text) {
    return NibbetAssistantRequest{
        1,
        QUuid::createUuid(),
        QUuid::createUuid(),
        QUuid::createUuid(),
        text,
        {{QStringLiteral("ignored"), NibbetJSONValue::boolean(true)}},
        QDateTime::fromString(QStringLiteral("2026-01-01T00:00:00Z"), Qt::ISODate)};
}
} // namespace

class TestRuleBasedAssistantRuntime : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void phrasing_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("step");       // clarify, respond or the local action's name
        QTest::addColumn<QStringList>("values"); // the text, or the arguments in key order

        QTest::newRow("nothing typed") << " \n\t "
                                       << "clarify" << QStringList{"What should I help with?"};
        QTest::newRow("web address") << "  https://example.org/a?q=1  "
                                     << "open_url" << QStringList{"https://example.org/a?q=1"};
        QTest::newRow("scheme in capitals keeps the rest as typed")
            << "HTTP://Example.ORG/Path"
            << "open_url" << QStringList{"HTTP://Example.ORG/Path"};
        QTest::newRow("address with a space") << "https://exa mple.org"
                                              << "respond" << QStringList{help};
        QTest::newRow("open an app") << "open Safari"
                                     << "open_app" << QStringList{"Safari"};
        QTest::newRow("open, capitals, blanks") << "OPEN    Visual Studio Code "
                                                << "open_app" << QStringList{"Visual Studio Code"};
        QTest::newRow("open with only a tab after") << "open \t"
                                                    << "respond" << QStringList{help};
        QTest::newRow("open alone") << "open"
                                    << "respond" << QStringList{help};
        QTest::newRow("open with a web address after")
            << "open https://x.org"
            << "open_app" << QStringList{"https://x.org"};
        QTest::newRow("message") << "message Mom: on my way"
                                 << "messages.draft" << QStringList{"on my way", "Mom"};
        QTest::newRow("second colon belongs to the body")
            << "Message Mom:see you: 5pm"
            << "messages.draft" << QStringList{"see you: 5pm", "Mom"};
        QTest::newRow("colon then blanks: trimmed away first")
            << "message Mom:   "
            << "clarify" << QStringList{"Use: message <recipient>: <body>"};
        QTest::newRow("no colon") << "message Mom"
                                  << "clarify" << QStringList{"Use: message <recipient>: <body>"};
        QTest::newRow("colon at the end")
            << "message Mom:"
            << "clarify" << QStringList{"Use: message <recipient>: <body>"};
        QTest::newRow("no recipient")
            << "message : hi"
            << "clarify" << QStringList{"Use: message <recipient>: <body>"};
        QTest::newRow("blank recipient")
            << "message   \t: hi"
            << "clarify" << QStringList{"Use: message <recipient>: <body>"};
        QTest::newRow("messages is another word") << "messages to Mom: hi"
                                                  << "respond" << QStringList{help};
        QTest::newRow("a question") << "what did I do today?"
                                    << "respond" << QStringList{help};
    }

    void phrasing() {
        QFETCH(QString, text);
        QFETCH(QString, step);
        QFETCH(QStringList, values);

        ManualScheduler clock;
        RuleBasedAssistantRuntime runtime(clock);
        const NibbetAssistantRequest q = request(text);
        const NibbetAssistantPlan plan = QCoro::waitFor(runtime.plan(q));
        QCOMPARE(plan.schemaVersion, 1);
        QCOMPARE(plan.requestId, q.requestId);
        QCOMPARE(plan.steps.size(), 1);
        const NibbetAssistantPlan::Step& s = plan.steps.first();
        if (step == QLatin1String("clarify") || step == QLatin1String("respond")) {
            QCOMPARE(s.kind(), step == QLatin1String("clarify")
                                   ? NibbetAssistantPlan::Step::Kind::clarify
                                   : NibbetAssistantPlan::Step::Kind::respond);
            QCOMPARE(s.text(), values.first());
            return;
        }
        QCOMPARE(s.kind(), NibbetAssistantPlan::Step::Kind::localAction);
        const NibbetCommandEnvelope& e = *s.command();
        QCOMPARE(e.action, step);
        QCOMPARE(e.requiredCapability, QStringLiteral("local.") + step);
        QCOMPARE(e.risk, step == QLatin1String("messages.draft") ? NibbetRiskLevel::medium
                                                                 : NibbetRiskLevel::low);
        QStringList got;
        for (const NibbetJSONValue& v : e.arguments)
            got.append(v.stringValue().value_or(QStringLiteral("(not text)")));
        QCOMPARE(got, values);
        QCOMPARE(e.actorUserId, q.userId);
        QCOMPARE(e.targetUserId, q.userId);
        QCOMPARE(e.actorDeviceId, q.deviceId);
        QCOMPARE(e.targetDeviceId, q.deviceId);
        QCOMPARE(e.conversationId, std::nullopt);
        QCOMPARE(e.actorSignature, std::nullopt);
        QCOMPARE(e.createdAt, clock.wallTime());
        QCOMPARE(e.expiresAt, clock.wallTime().addSecs(300));
    }

    void everyPlanMintsFreshIds() {
        ManualScheduler clock;
        RuleBasedAssistantRuntime runtime(clock);
        const NibbetAssistantRequest q = request(QStringLiteral("open Notes"));
        const NibbetCommandEnvelope a = *runtime.planNow(q).steps.first().command();
        const NibbetCommandEnvelope b = *runtime.planNow(q).steps.first().command();
        QVERIFY(a.commandId != b.commandId);
        QVERIFY(a.idempotencyKey != b.idempotencyKey);
        QVERIFY(a.idempotencyKey != a.commandId.toString(QUuid::WithoutBraces).toUpper());
        QCOMPARE(a.idempotencyKey, a.idempotencyKey.toUpper());
        QCOMPARE(QUuid::fromString(a.idempotencyKey).isNull(), false);
    }

    void messagePhrasingOnItsOwn() {
        ManualScheduler clock;
        RuleBasedAssistantRuntime runtime(clock);
        const NibbetAssistantPlan plan =
            runtime.planMessageDraft(request(QString()), QStringLiteral(" Dad :hi"));
        const NibbetCommandEnvelope& e = *plan.steps.first().command();
        QCOMPARE(e.arguments.value(QStringLiteral("recipient")).stringValue(),
                 QStringLiteral("Dad"));
        QCOMPARE(e.arguments.value(QStringLiteral("body")).stringValue(), QStringLiteral("hi"));

        // Called directly, a body of blanks is kept as an empty body.
        const NibbetAssistantPlan blank =
            runtime.planMessageDraft(request(QString()), QStringLiteral("Mom:   "));
        QCOMPARE(
            blank.steps.first().command()->arguments.value(QStringLiteral("body")).stringValue(),
            QString());
    }
};

QTEST_GUILESS_MAIN(TestRuleBasedAssistantRuntime)
#include "tst_rulebasedassistantruntime.moc"
