// SPDX-License-Identifier: MIT
#include "askfixtures.h"

#include <QTest>

class TestAskSession : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cancelDropsTheCardQuietly() {
        AskFixture f;
        auto session = f.ruleBased();
        ask(*session, QStringLiteral("open Safari"));
        const QStringList transcript = session->transcript();
        session->cancelPending();
        QVERIFY(!session->hasPendingCard());
        QCOMPARE(session->transcript(), transcript);
        QCOMPARE(f.memory.entries().size(), 1);
    }

    // A request Quib passes on from a nudge is Quib's suggestion, in the transcript and the
    // diary (and so in every later digest), never words the user said.
    void aSuggestionIsNotRecordedAsTheUsersWords() {
        AskFixture f;
        auto session = f.session(f.scripted);
        session->setPrompt(QStringLiteral("open https://example.org/changelog"));
        session->plan(AskSession::Asker::quib);
        QTRY_VERIFY(!session->busy());
        QCOMPARE(f.notes(), QStringList{"interaction: Quib suggested: open "
                                        "https://example.org/changelog"});
        QCOMPARE(session->transcript().value(1),
                 QStringLiteral("Quib suggested: open https://example.org/changelog"));
        // The user's own request still reads as theirs.
        ask(*session, QStringLiteral("what was I doing?"));
        QCOMPARE(f.notes().last(), QStringLiteral("interaction: You asked: what was I doing?"));
    }

    // While "Remember my day" is off the diary takes nothing, also from the conversation.
    void nothingIsNotedWhileRecordingIsOff() {
        AskFixture f;
        f.memory.setRecording(false);
        auto session = f.ruleBased();
        ask(*session, QStringLiteral("open Safari"));
        QVERIFY(session->hasPendingCard());
        session->runPending(false);
        QTRY_VERIFY(!session->running());
        QCOMPARE(f.memory.entries().size(), 0);
    }

    void otherSteps() {
        AskFixture f;
        f.scripted->answer.steps = {
            NibbetAssistantPlan::Step::respond(QStringLiteral("You were coding.")),
            NibbetAssistantPlan::Step::remoteCommand(
                f.envelope(QStringLiteral("open_url"), {{"url", str("https://example.org")}})),
            NibbetAssistantPlan::Step::clarify(QStringLiteral("Which one?"))};
        auto session = f.session(f.scripted);
        ask(*session, QStringLiteral("what was I doing?"));
        QCOMPARE(session->transcript().mid(2),
                 QStringList(
                     {"Nibbet: You were coding.", AskSession::remoteLine, "Nibbet: Which one?"}));
        QVERIFY(!session->hasPendingCard());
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
        AskFixture f;
        f.scripted->answer.steps = {NibbetAssistantPlan::Step::localAction(
            f.envelope(action, {{key, str(value)}, {"recipient", str("Mom")}}))};
        auto session = f.session(f.scripted);
        ask(*session, QStringLiteral("do it"));
        QVERIFY(f.executor.opened.isEmpty());
        session->runPending(false);
        QTRY_VERIFY(!session->running());
        QVERIFY2(session->transcript().contains(error),
                 qPrintable(session->transcript().join('\n')));
        QVERIFY(f.executor.opened.isEmpty());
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
        AskFixture f;
        QCOMPARE(AskSession::actionSummary(f.envelope(action, arguments)), summary);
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

QTEST_GUILESS_MAIN(TestAskSession)
#include "tst_asksession.moc"
