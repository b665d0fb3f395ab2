// SPDX-License-Identifier: MIT
#include "assistant/asksectionview.h"
#include "assistant/localactionrunner.h"
#include "assistant/localidentity.h"
#include "assistant/rulebasedassistantruntime.h"
#include "fakelocalactions.h"
#include "memory/memorystore.h"
#include "platform/fake/manualscheduler.h"
#include "platform/fake/memorysettings.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Answers every request with the plan it was given, and keeps the requests.
class ScriptedPlanner : public AssistantPlanning {
public:
    QCoro::Task<NibbetAssistantPlan> plan(NibbetAssistantRequest request) override {
        requests.append(request);
        co_return answer;
    }
    NibbetAssistantPlan answer;
    QList<NibbetAssistantRequest> requests;
};

struct Fixture {
    QTemporaryDir folder;
    ManualScheduler clock;
    MemorySettings settings;
    LocalIdentity identity{settings};
    MemoryStore memory{folder.path(), clock};
    FakePermissions permissions;
    FakeExecutor executor;
    LocalActionRunner runner{permissions, executor, clock};
    std::shared_ptr<ScriptedPlanner> scripted = std::make_shared<ScriptedPlanner>();

    std::unique_ptr<AskSectionView> section(std::shared_ptr<AssistantPlanning> planner,
                                            std::optional<QString> initialPrompt = {}) {
        return std::make_unique<AskSectionView>(std::move(initialPrompt), std::move(planner),
                                                runner, memory, identity, clock);
    }
    std::unique_ptr<AskSectionView> ruleBased() {
        return section(std::make_shared<RuleBasedAssistantRuntime>(clock));
    }
    QStringList notes() const {
        QStringList lines;
        for (const MemoryEntry& e : memory.entries())
            lines << e.kind + QStringLiteral(": ") + e.content;
        return lines;
    }
    NibbetCommandEnvelope envelope(const QString& action, const NibbetJSONValue::Object& args) {
        const QDateTime now = clock.wallTime();
        const QUuid id = QUuid::createUuid();
        return {1,
                id,
                QStringLiteral("KEY"),
                id,
                id,
                id,
                id,
                std::nullopt,
                action,
                NibbetRiskLevel::low,
                QStringLiteral("local.") + action,
                args,
                now.addSecs(300),
                now,
                std::nullopt};
    }
};

void ask(AskSectionView& view, const QString& text) {
    view.setPrompt(text);
    view.plan();
    QTRY_VERIFY(!view.busy());
}

NibbetJSONValue str(const QString& s) {
    return NibbetJSONValue::string(s);
}

} // namespace

class TestAskSectionView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void spacesDoNothing() {
        Fixture f;
        auto view = f.ruleBased();
        view->setPrompt(QStringLiteral("   "));
        QVERIFY(!view->askButton()->isEnabled());
        view->plan();
        QCOMPARE(view->transcript(), QStringList{AskSectionView::firstLine});
        QCOMPARE(view->prompt(), QStringLiteral("   "));
        QVERIFY(f.memory.entries().isEmpty());
    }

    void openAppIsPlannedAndWaitsForApproval() {
        Fixture f;
        auto view = f.ruleBased();
        view->show();
        ask(*view, QStringLiteral("  open Safari "));
        QCOMPARE(view->transcript(),
                 QStringList({AskSectionView::firstLine, "You: open Safari",
                              "Nibbet planned: open_app (needs_approval)",
                              "Reason: Your approval is required before open_app."}));
        QCOMPARE(view->prompt(), QString());
        QCOMPARE(f.notes(), QStringList{"interaction: You asked: open Safari"});
        QVERIFY(view->pendingCard()->isVisible());
        const auto labels = view->pendingCard()->findChildren<QLabel*>();
        QStringList texts;
        for (const QLabel* l : labels)
            texts << l->text();
        QCOMPARE(texts, QStringList({"open_app", "low", "Safari"}));
        QCOMPARE(view->primaryButton()->text(), QStringLiteral("Approve && Run"));
        QVERIFY(view->primaryButton()->isVisible() && view->dryRunButton()->isVisible() &&
                view->cancelButton()->isVisible());
        // Planning only proposes.
        QVERIFY(f.executor.opened.isEmpty());
    }

    void runningThePendingCard_data() {
        QTest::addColumn<bool>("dryRun");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<bool>("cardStays");
        const QString asked = QStringLiteral("interaction: You asked: open Safari");
        QTest::newRow("dry run") << true << true << QStringList{"Nibbet: open_app succeeded."}
                                 << QStringList() << QStringList{asked} << true;
        QTest::newRow("approve and run")
            << false << true << QStringList{"Nibbet: open_app succeeded."}
            << QStringList{"/apps/Safari"}
            << QStringList{asked, "action: Ran open_app: Safari → succeeded"} << false;
        QTest::newRow("application missing")
            << false << false
            << QStringList{"Nibbet: open_app failed.", "Error: Could not find application Safari."}
            << QStringList() << QStringList{asked, "action: Ran open_app: Safari → failed"} << true;
    }

    void runningThePendingCard() {
        QFETCH(bool, dryRun);
        QFETCH(bool, installed);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, opened);
        QFETCH(QStringList, notes);
        QFETCH(bool, cardStays);
        Fixture f;
        if (installed)
            f.executor.byName.insert(QStringLiteral("Safari"), QStringLiteral("/apps/Safari"));
        auto view = f.ruleBased();
        view->show();
        ask(*view, QStringLiteral("open Safari"));
        const qsizetype before = view->transcript().size();
        QTest::mouseClick(dryRun ? view->dryRunButton() : view->primaryButton(), Qt::LeftButton);
        QTRY_VERIFY(!view->running());
        QCOMPARE(view->transcript().mid(before), lines);
        QCOMPARE(f.executor.opened, opened);
        QCOMPARE(f.notes(), notes);
        QCOMPARE(view->hasPendingCard(), cardStays);
        if (cardStays) {
            QCOMPARE(view->pendingDecision()->outcome,
                     NibbetActionDecision::Outcome::needsApproval);
            QCOMPARE(view->primaryButton()->text(), QStringLiteral("Approve && Run"));
        }
    }

    void cancelDropsTheCardQuietly() {
        Fixture f;
        auto view = f.ruleBased();
        ask(*view, QStringLiteral("open Safari"));
        const QStringList transcript = view->transcript();
        view->cancelPending();
        QVERIFY(!view->hasPendingCard());
        QCOMPARE(view->transcript(), transcript);
        QCOMPARE(f.memory.entries().size(), 1);
    }

    void otherSteps() {
        Fixture f;
        f.scripted->answer.steps = {
            NibbetAssistantPlan::Step::respond(QStringLiteral("You were coding.")),
            NibbetAssistantPlan::Step::remoteCommand(
                f.envelope(QStringLiteral("open_url"), {{"url", str("https://example.org")}})),
            NibbetAssistantPlan::Step::clarify(QStringLiteral("Which one?"))};
        auto view = f.section(f.scripted);
        ask(*view, QStringLiteral("what was I doing?"));
        QCOMPARE(view->transcript().mid(2),
                 QStringList({"Nibbet: You were coding.", AskSectionView::remoteLine,
                              "Nibbet: Which one?"}));
        QVERIFY(!view->hasPendingCard());
        QVERIFY(f.executor.opened.isEmpty());
        const NibbetAssistantRequest& sent = f.scripted->requests.value(0);
        QCOMPARE(sent.text, QStringLiteral("what was I doing?"));
        QCOMPARE(sent.userId, f.identity.stable(LocalIdentity::userKey));
        QCOMPARE(sent.deviceId, f.identity.stable(LocalIdentity::deviceKey));
        QVERIFY(sent.userId != sent.deviceId);
        QCOMPARE(sent.createdAt, f.clock.wallTime());
    }

    // A plan from the backend can only propose; what the runner refuses never reaches the
    // desktop, whoever wrote the plan.
    void hostilePlansAreRefused_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("error");
        QTest::newRow("app path") << "open_app"
                                  << "bundle_id_or_name"
                                  << "/usr/bin/xterm"
                                  << "Error: Could not find application /usr/bin/xterm.";
        QTest::newRow("file url") << "open_url"
                                  << "url"
                                  << "file:///etc/passwd"
                                  << "Error: Invalid or missing argument: url";
        QTest::newRow("javascript url") << "open_url"
                                        << "url"
                                        << "javascript:alert(1)"
                                        << "Error: Invalid or missing argument: url";
        QTest::newRow("unknown action") << "run_shell"
                                        << "command"
                                        << "rm -rf ~"
                                        << "Error: Unknown action: run_shell";
        QTest::newRow("long draft without a messages app")
            << "messages.draft"
            << "body" << QString(500, QLatin1Char('x'))
            << "Error: Missing local permission: automation:Messages.";
    }

    void hostilePlansAreRefused() {
        QFETCH(QString, action);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, error);
        Fixture f;
        f.scripted->answer.steps = {NibbetAssistantPlan::Step::localAction(
            f.envelope(action, {{key, str(value)}, {"recipient", str("Mom")}}))};
        auto view = f.section(f.scripted);
        view->show();
        ask(*view, QStringLiteral("do it"));
        QVERIFY(f.executor.opened.isEmpty());
        view->runPending(false);
        QTRY_VERIFY(!view->running());
        QVERIFY2(view->transcript().contains(error), qPrintable(view->transcript().join('\n')));
        QVERIFY(f.executor.opened.isEmpty());
    }

    void prefillIsSubmittedOnce() {
        Fixture f;
        f.scripted->answer.steps = {NibbetAssistantPlan::Step::respond(QStringLiteral("ok"))};
        auto view = f.section(f.scripted, QStringLiteral("  summarize my morning "));
        QVERIFY(f.scripted->requests.isEmpty());
        view->show();
        QTRY_COMPARE(f.scripted->requests.size(), 1);
        QCOMPARE(f.scripted->requests.first().text, QStringLiteral("summarize my morning"));
        view->hide();
        view->show();
        QTest::qWait(10);
        QCOMPARE(f.scripted->requests.size(), 1);

        auto blank = f.section(f.scripted, QStringLiteral("   "));
        blank->show();
        QCOMPARE(f.scripted->requests.size(), 1);
    }

    void returnSubmitsAndTheButtonFollowsThePrompt() {
        Fixture f;
        auto view = f.ruleBased();
        view->show();
        QTest::keyClicks(view->promptField(), QStringLiteral("open Safari"));
        QCOMPARE(view->prompt(), QStringLiteral("open Safari"));
        QVERIFY(view->askButton()->isEnabled());
        QTest::keyClick(view->promptField(), Qt::Key_Return);
        QTRY_VERIFY(view->hasPendingCard());
        QCOMPARE(view->promptField()->text(), QString());
        QVERIFY(!view->askButton()->isEnabled());
    }

    void actionSummaries_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<NibbetJSONValue::Object>("arguments");
        QTest::addColumn<QString>("summary");
        QTest::newRow("url") << "open_url" << NibbetJSONValue::Object{{"url", str("https://a.b")}}
                             << "https://a.b";
        QTest::newRow("url missing") << "open_url" << NibbetJSONValue::Object{} << "Open URL";
        QTest::newRow("app") << "open_app"
                             << NibbetJSONValue::Object{{"bundle_id_or_name", str("Safari")}}
                             << "Safari";
        QTest::newRow("app not text")
            << "open_app"
            << NibbetJSONValue::Object{{"bundle_id_or_name", NibbetJSONValue::number(3)}}
            << "Open app";
        QTest::newRow("draft with body")
            << "messages.draft"
            << NibbetJSONValue::Object{{"recipient", str("Mom")}, {"body", str("hi")}}
            << "Draft to Mom: hi";
        QTest::newRow("draft empty body")
            << "messages.draft"
            << NibbetJSONValue::Object{{"recipient", str("Mom")}, {"body", str("")}}
            << "Draft a message to Mom.";
        QTest::newRow("draft nobody")
            << "messages.draft" << NibbetJSONValue::Object{} << "Draft a message to recipient.";
        QTest::newRow("other") << "calendar.add" << NibbetJSONValue::Object{} << "calendar.add";
    }

    void actionSummaries() {
        QFETCH(QString, action);
        QFETCH(NibbetJSONValue::Object, arguments);
        QFETCH(QString, summary);
        Fixture f;
        QCOMPARE(AskSectionView::actionSummary(f.envelope(action, arguments)), summary);
    }

    void identityIsStableAndRepaired() {
        MemorySettings settings;
        LocalIdentity identity(settings);
        const QUuid user = identity.stable(LocalIdentity::userKey);
        QVERIFY(!user.isNull());
        QCOMPARE(settings.value(LocalIdentity::userKey).toString(),
                 user.toString(QUuid::WithoutBraces).toUpper());
        QCOMPARE(LocalIdentity(settings).stable(LocalIdentity::userKey), user);
        settings.setValue(LocalIdentity::userKey, QStringLiteral("not-a-uuid"));
        const QUuid repaired = identity.stable(LocalIdentity::userKey);
        QVERIFY(repaired != user && !repaired.isNull());
        settings.setValue(LocalIdentity::deviceKey, 42);
        QVERIFY(!identity.stable(LocalIdentity::deviceKey).isNull());
    }
};

QTEST_MAIN(TestAskSectionView)
#include "tst_asksectionview.moc"
