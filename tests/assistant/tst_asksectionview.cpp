// SPDX-License-Identifier: MIT
#include "askfixtures.h"
#include "assistant/asksectionview.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// A section showing a session of its own.
struct Section {
    Section(std::unique_ptr<AskSession> owned, std::optional<QString> initialPrompt)
        : session(std::move(owned))
        , view(std::move(initialPrompt), *session) {}
    std::unique_ptr<AskSession> session;
    AskSectionView view;
};

struct Fixture : AskFixture {
    std::unique_ptr<Section> section(std::shared_ptr<AssistantPlanning> planner,
                                     std::optional<QString> initialPrompt = {}) {
        return std::make_unique<Section>(session(std::move(planner)), std::move(initialPrompt));
    }
    std::unique_ptr<Section> ruleBasedSection() {
        return std::make_unique<Section>(ruleBased(), std::nullopt);
    }
};

} // namespace

class TestAskSectionView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The field suggests things a Linux user has: no programs of another desktop.
    void thePlaceholderSpeaksLinux() {
        Fixture f;
        auto section = f.ruleBasedSection();
        const QString hint = section->view.promptField()->placeholderText();
        QVERIFY(hint.contains(QStringLiteral("open Firefox")));
        for (const char* other : {"Safari", "Finder", "Messages app", "System Settings"})
            QVERIFY2(!hint.contains(QLatin1String(other)), other);
    }

    void spacesDoNothing() {
        Fixture f;
        auto section = f.ruleBasedSection();
        AskSectionView& view = section->view;
        AskSession& session = *section->session;
        session.setPrompt(QStringLiteral("   "));
        QVERIFY(!view.askButton()->isEnabled());
        session.plan();
        QCOMPARE(session.transcript(), QStringList{AskSession::firstLine});
        QCOMPARE(session.prompt(), QStringLiteral("   "));
        QVERIFY(f.memory.entries().isEmpty());
    }

    void openAppIsPlannedAndWaitsForApproval() {
        Fixture f;
        auto section = f.ruleBasedSection();
        AskSectionView& view = section->view;
        AskSession& session = *section->session;
        view.show();
        ask(session, QStringLiteral("  open Safari "));
        QCOMPARE(session.transcript(),
                 QStringList({AskSession::firstLine, "You: open Safari",
                              "Nibbet planned: open_app (needs_approval)",
                              "Reason: Your approval is required before open_app."}));
        QCOMPARE(session.prompt(), QString());
        QCOMPARE(f.notes(), QStringList{"interaction: You asked: open Safari"});
        QVERIFY(view.pendingCard()->isVisible());
        const auto labels = view.pendingCard()->findChildren<QLabel*>();
        QStringList texts;
        for (const QLabel* l : labels)
            texts << l->text();
        // The card says which application would open, found as the run finds it: none here.
        QCOMPARE(texts, QStringList({"open_app", "low",
                                     "Safari\nNo installed application answers to “Safari”."}));
        QCOMPARE(view.primaryButton()->text(), QStringLiteral("Approve && Run"));
        QVERIFY(view.primaryButton()->isVisible() && view.dryRunButton()->isVisible() &&
                view.cancelButton()->isVisible());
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
        QTest::newRow("dry run") << true << true
                                 << QStringList{"Nibbet: open_app succeeded.",
                                                "Rehearsed: it would open /apps/Safari."}
                                 << QStringList() << QStringList{asked} << true;
        // The rehearsal says no where the run would.
        QTest::newRow("dry run, application missing")
            << true << false
            << QStringList{"Nibbet: open_app failed.", "Error: Could not find application Safari."}
            << QStringList() << QStringList{asked} << true;
        QTest::newRow("approve and run")
            << false << true << QStringList{"Nibbet: open_app succeeded.", "Opened /apps/Safari."}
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
        auto section = f.ruleBasedSection();
        AskSectionView& view = section->view;
        AskSession& session = *section->session;
        view.show();
        ask(session, QStringLiteral("open Safari"));
        const qsizetype before = session.transcript().size();
        QTest::mouseClick(dryRun ? view.dryRunButton() : view.primaryButton(), Qt::LeftButton);
        QTRY_VERIFY(!session.running());
        QCOMPARE(session.transcript().mid(before), lines);
        QCOMPARE(f.executor.opened, opened);
        QCOMPARE(f.notes(), notes);
        QCOMPARE(session.hasPendingCard(), cardStays);
        if (cardStays) {
            QCOMPARE(session.pendingDecision()->outcome,
                     NibbetActionDecision::Outcome::needsApproval);
            QCOMPARE(view.primaryButton()->text(), QStringLiteral("Approve && Run"));
        }
    }

    void prefillIsSubmittedOnce() {
        Fixture f;
        f.scripted->answer.steps = {NibbetAssistantPlan::Step::respond(QStringLiteral("ok"))};
        auto section = f.section(f.scripted, QStringLiteral("  summarize my morning "));
        AskSectionView& view = section->view;
        QVERIFY(f.scripted->requests.isEmpty());
        view.show();
        QTRY_COMPARE(f.scripted->requests.size(), 1);
        QCOMPARE(f.scripted->requests.first().text, QStringLiteral("summarize my morning"));
        view.hide();
        view.show();
        QTest::qWait(10);
        QCOMPARE(f.scripted->requests.size(), 1);

        auto blank = f.section(f.scripted, QStringLiteral("   "));
        blank->view.show();
        QCOMPARE(f.scripted->requests.size(), 1);
    }

    void returnSubmitsAndTheButtonFollowsThePrompt() {
        Fixture f;
        auto section = f.ruleBasedSection();
        AskSectionView& view = section->view;
        AskSession& session = *section->session;
        view.show();
        QTest::keyClicks(view.promptField(), QStringLiteral("open Safari"));
        QCOMPARE(session.prompt(), QStringLiteral("open Safari"));
        QVERIFY(view.askButton()->isEnabled());
        QTest::keyClick(view.promptField(), Qt::Key_Return);
        QTRY_VERIFY(session.hasPendingCard());
        QCOMPARE(view.promptField()->text(), QString());
        QVERIFY(!view.askButton()->isEnabled());
    }
};

QTEST_MAIN(TestAskSectionView)
#include "tst_asksectionview.moc"
