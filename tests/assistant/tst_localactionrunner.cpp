// SPDX-License-Identifier: MIT
#include "assistant/localactionrunner.h"
#include "fakelocalactions.h"
#include "platform/fake/manualscheduler.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QTest>

namespace {
const QUuid commandId = QUuid::fromString(QStringLiteral("11111111-2222-4333-8444-555555555555"));
const QUuid otherId = QUuid::fromString(QStringLiteral("99999999-2222-4333-8444-555555555555"));

using Arguments = NibbetJSONValue::Object;

NibbetJSONValue text(const char* s) {
    return NibbetJSONValue::string(QString::fromUtf8(s));
}

struct Fixture {
    ManualScheduler clock;
    FakePermissions permissions;
    FakeExecutor executor;
    LocalActionRunner runner{permissions, executor, clock};

    NibbetCommandEnvelope envelope(const QString& action, const Arguments& arguments,
                                   double expiresIn = 300) const {
        const QDateTime now = clock.wallTime();
        return NibbetCommandEnvelope{1,
                                     commandId,
                                     QStringLiteral("KEY"),
                                     otherId,
                                     otherId,
                                     otherId,
                                     otherId,
                                     std::nullopt,
                                     action,
                                     NibbetRiskLevel::low,
                                     QStringLiteral("local.") + action,
                                     arguments,
                                     now.addMSecs(qRound64(expiresIn * 1000)),
                                     now,
                                     std::nullopt};
    }
    NibbetCommandResult run(const NibbetCommandEnvelope& e,
                            const std::optional<NibbetApprovalProof>& proof) {
        return QCoro::waitFor(runner.run(e, proof));
    }
};

NibbetApprovalProof approved(const QUuid& id = commandId) {
    return NibbetApprovalProof{id, NibbetCommandStatus::approved,
                               QStringLiteral("local.user_click")};
}
} // namespace

Q_DECLARE_METATYPE(NibbetApprovalProof)
Q_DECLARE_METATYPE(Arguments)

class TestLocalActionRunner : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tableOfActions() {
        Fixture f;
        QCOMPARE(f.runner.actions().keys(),
                 QStringList({"messages.draft", "open_app", "open_url"}));
        const NibbetActionDescriptor draft =
            f.runner.actions().value(QStringLiteral("messages.draft"));
        QCOMPARE(draft.risk, NibbetRiskLevel::medium);
        QCOMPARE(draft.requiredLocalPermissions,
                 QStringList{QStringLiteral("automation:Messages")});
        for (const NibbetActionDescriptor& d : f.runner.actions()) {
            QVERIFY(d.requiresUserConfirmation && d.supportsDryRun && d.idempotencyKeyRequired);
            QCOMPARE(d.schemaVersion, 1);
        }
    }

    // The decision and what run() makes of it, before anything is performed.
    void judgement_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<Arguments>("arguments");
        QTest::addColumn<double>("expiresIn");
        QTest::addColumn<bool>("withProof");
        QTest::addColumn<NibbetApprovalProof>("proof");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("policy"); // -1: none
        QTest::addColumn<int>("status");

        const int needs = int(NibbetActionDecision::Outcome::needsApproval);
        const int deny = int(NibbetActionDecision::Outcome::deny);
        const int denyPolicy = int(NibbetApprovalPolicy::deny);
        const int ask = int(NibbetApprovalPolicy::askEveryTime);
        const int denied = int(NibbetCommandStatus::denied);
        const Arguments url{{QStringLiteral("url"), text("https://example.org")}};
        const QString approvalText = QStringLiteral("Your approval is required before open_app.");

        QTest::newRow("expired even with a proof")
            << "open_url" << url << -1.0 << true << approved() << deny << "The command has expired."
            << denyPolicy << denied;
        QTest::newRow("expiring this very moment")
            << "open_url" << url << 0.0 << true << approved() << deny << "The command has expired."
            << denyPolicy << denied;
        QTest::newRow("unknown action, even expired")
            << "shell" << Arguments{} << -10.0 << true << NibbetApprovalProof{} << deny
            << "Unknown action: shell" << denyPolicy << denied;
        QTest::newRow("no proof") << "open_app" << Arguments{} << 300.0 << false
                                  << NibbetApprovalProof{} << needs << approvalText << ask
                                  << denied;
        QTest::newRow("proof for another command")
            << "open_app" << Arguments{} << 300.0 << true << approved(otherId) << needs
            << approvalText << ask << denied;
        QTest::newRow("proof with status executing")
            << "open_app" << Arguments{} << 300.0 << true
            << NibbetApprovalProof{commandId, NibbetCommandStatus::executing, {}} << needs
            << approvalText << ask << denied;
        QTest::newRow("dry_run false is no dry run")
            << "open_app" << Arguments{{QStringLiteral("dry_run"), NibbetJSONValue::boolean(false)}}
            << 300.0 << false << NibbetApprovalProof{} << needs << approvalText << ask << denied;
        QTest::newRow("dry_run as text is no dry run")
            << "open_app" << Arguments{{QStringLiteral("dry_run"), text("true")}} << 300.0 << false
            << NibbetApprovalProof{} << needs << approvalText << ask << denied;
    }

    void judgement() {
        QFETCH(QString, action);
        QFETCH(Arguments, arguments);
        QFETCH(double, expiresIn);
        QFETCH(bool, withProof);
        QFETCH(NibbetApprovalProof, proof);
        QFETCH(int, outcome);
        QFETCH(QString, reason);
        QFETCH(int, policy);
        QFETCH(int, status);

        Fixture f;
        const NibbetCommandEnvelope e = f.envelope(action, arguments, expiresIn);
        const std::optional<NibbetApprovalProof> p =
            withProof ? std::optional(proof) : std::nullopt;
        const NibbetActionDecision d = f.runner.evaluate(e, p);
        QCOMPARE(int(d.outcome), outcome);
        QCOMPARE(d.schemaVersion, 1);
        QCOMPARE(d.reason.value_or(QString()), reason);
        QCOMPARE(d.reason.has_value(), !reason.isEmpty());
        QCOMPARE(d.requiredApprovalPolicy ? int(*d.requiredApprovalPolicy) : -1, policy);

        f.clock.advance(2);
        const NibbetCommandResult r = f.run(e, p);
        QCOMPARE(int(r.status), status);
        QCOMPARE(r.commandId, commandId);
        QCOMPARE(r.completedAt, f.clock.wallTime());
        QVERIFY(f.executor.opened.isEmpty());
        QVERIFY(f.executor.lookups.isEmpty());
        QVERIFY(f.permissions.asked.isEmpty());
        if (r.status == NibbetCommandStatus::denied) {
            QCOMPARE(r.errorMessage, d.reason);
            QVERIFY(r.output.isEmpty());
        } else {
            QCOMPARE(r.errorMessage, std::nullopt);
            QCOMPARE(r.output,
                     (Arguments{{QStringLiteral("dry_run"), NibbetJSONValue::boolean(true)},
                                {QStringLiteral("action"), text("open_app")}}));
        }
    }

    // A rehearsal finds what the run would find and fails where the run would fail; it only
    // stops short of the effect.
    void rehearsalReportsWhatTheRunWould_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<Arguments>("arguments");
        QTest::addColumn<QString>("error"); // empty: succeeded
        QTest::addColumn<QString>("application");
        const auto app = [](const char* words) {
            return Arguments{{QStringLiteral("bundle_id_or_name"), text(words)}};
        };
        QTest::newRow("app missing")
            << "open_app" << app("Nowhere") << "Could not find application Nowhere." << QString();
        QTest::newRow("app by name") << "open_app" << app("Firefox") << QString()
                                     << "/usr/share/applications/firefox-esr.desktop";
        QTest::newRow("bad url") << "open_url"
                                 << Arguments{{QStringLiteral("url"), text("ftp://x")}}
                                 << "Invalid or missing argument: url" << QString();
        QTest::newRow("draft without the permission")
            << "messages.draft" << Arguments{{QStringLiteral("recipient"), text("Ada")}}
            << "Missing local permission: automation:Messages." << QString();
    }
    void rehearsalReportsWhatTheRunWould() {
        QFETCH(QString, action);
        QFETCH(Arguments, arguments);
        QFETCH(QString, error);
        QFETCH(QString, application);
        Fixture f;
        f.executor.byName.insert(QStringLiteral("Firefox"),
                                 QStringLiteral("/usr/share/applications/firefox-esr.desktop"));
        Arguments dry = arguments;
        dry.insert(QStringLiteral("dry_run"), NibbetJSONValue::boolean(true));
        const NibbetCommandResult rehearsal = f.run(f.envelope(action, dry), std::nullopt);
        QVERIFY(f.executor.opened.isEmpty());
        const NibbetCommandEnvelope e = f.envelope(action, arguments);
        const NibbetCommandResult run = f.run(e, approved());
        QCOMPARE(rehearsal.status, run.status);
        QCOMPARE(rehearsal.errorMessage, run.errorMessage);
        QCOMPARE(run.errorMessage.value_or(QString()), error);
        QCOMPARE(int(run.status), int(error.isEmpty() ? NibbetCommandStatus::succeeded
                                                      : NibbetCommandStatus::failed));
        if (!application.isEmpty()) {
            QCOMPARE(rehearsal.output.value(QStringLiteral("application")),
                     text(qPrintable(application)));
            QCOMPARE(rehearsal.output.value(QStringLiteral("dry_run")),
                     NibbetJSONValue::boolean(true));
            QCOMPARE(f.executor.opened, QStringList{application});
        }
    }

    // Approved runs: what reaches the executor and what the result says.
    void approvedRun_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<Arguments>("arguments");
        QTest::addColumn<bool>("messagesHandler");
        QTest::addColumn<bool>("executorOpens");
        QTest::addColumn<QString>("error"); // empty: succeeded
        QTest::addColumn<QStringList>("opened");

        const QString badUrl = QStringLiteral("Invalid or missing argument: url");
        const QString badRecipient = QStringLiteral("Invalid or missing argument: recipient");
        const QString noMessages = QStringLiteral("Missing local permission: automation:Messages.");
        auto url = [](const char* u) { return Arguments{{QStringLiteral("url"), text(u)}}; };
        auto sms = [](const char* to) {
            return Arguments{{QStringLiteral("recipient"), text(to)}};
        };

        QTest::newRow("https url") << "open_url" << url("https://example.org/a?b=c") << false
                                   << true << QString() << QStringList{"https://example.org/a?b=c"};
        QTest::newRow("HTTPS in capitals")
            << "open_url" << url("HTTPS://example.org") << false << true << QString()
            << QStringList{"https://example.org"};
        QTest::newRow("ftp refused")
            << "open_url" << url("ftp://example.org") << false << true << badUrl << QStringList{};
        QTest::newRow("no scheme")
            << "open_url" << url("example.org") << false << true << badUrl << QStringList{};
        QTest::newRow("space in url") << "open_url" << url("https://exa mple.org") << false << true
                                      << badUrl << QStringList{};
        QTest::newRow("url not text")
            << "open_url" << Arguments{{QStringLiteral("url"), NibbetJSONValue::number(1)}} << false
            << true << badUrl << QStringList{};
        QTest::newRow("desktop refuses url")
            << "open_url" << url("http://example.org") << false << false << "Could not open URL."
            << QStringList{"http://example.org"};
        QTest::newRow("app missing argument")
            << "open_app" << Arguments{} << false << true
            << "Invalid or missing argument: bundle_id_or_name" << QStringList{};
        QTest::newRow("app by id")
            << "open_app" << Arguments{{QStringLiteral("bundle_id_or_name"), text("org.x.Editor")}}
            << false << true << QString() << QStringList{"/apps/org.x.Editor.desktop"};
        QTest::newRow("app by name after trimming")
            << "open_app" << Arguments{{QStringLiteral("bundle_id_or_name"), text("  Editor \n")}}
            << false << true << QString() << QStringList{"/apps/editor.desktop"};
        QTest::newRow("app not found, text as typed")
            << "open_app" << Arguments{{QStringLiteral("bundle_id_or_name"), text(" Nope ")}}
            << false << true << "Could not find application  Nope ." << QStringList{};
        QTest::newRow("app name of blanks")
            << "open_app" << Arguments{{QStringLiteral("bundle_id_or_name"), text("   ")}} << false
            << true << "Could not find application    ." << QStringList{};
        QTest::newRow("no messages handler, before arguments")
            << "messages.draft" << Arguments{} << false << true << noMessages << QStringList{};
        QTest::newRow("draft to Mom") << "messages.draft" << sms("Mom") << true << true << QString()
                                      << QStringList{"sms:Mom"};
        QTest::newRow("draft recipient of blanks")
            << "messages.draft" << sms("   ") << true << true << badRecipient << QStringList{};
        QTest::newRow("draft recipient with line break")
            << "messages.draft" << sms("Mo\nm") << true << true << badRecipient << QStringList{};
        QTest::newRow("draft not opened")
            << "messages.draft" << sms("Mom") << true << false << "Could not open Messages draft."
            << QStringList{"sms:Mom"};
    }

    void approvedRun() {
        QFETCH(QString, action);
        QFETCH(Arguments, arguments);
        QFETCH(bool, messagesHandler);
        QFETCH(bool, executorOpens);
        QFETCH(QString, error);
        QFETCH(QStringList, opened);

        Fixture f;
        if (messagesHandler)
            f.permissions.granted.insert(QStringLiteral("automation:Messages"));
        f.executor.opens = executorOpens;
        f.executor.byId.insert(QStringLiteral("org.x.Editor"),
                               QStringLiteral("/apps/org.x.Editor.desktop"));
        f.executor.byName.insert(QStringLiteral("Editor"), QStringLiteral("/apps/editor.desktop"));

        const NibbetCommandResult r = f.run(f.envelope(action, arguments), approved());
        QCOMPARE(f.executor.opened, opened);
        if (error.isEmpty()) {
            QCOMPARE(r.status, NibbetCommandStatus::succeeded);
            QCOMPARE(r.errorMessage, std::nullopt);
            Arguments output{{QStringLiteral("action"), NibbetJSONValue::string(action)}};
            // An application says which one opened.
            if (action == QLatin1String("open_app"))
                output.insert(QStringLiteral("application"),
                              NibbetJSONValue::string(opened.value(0)));
            QCOMPARE(r.output, output);
        } else {
            QCOMPARE(r.status, NibbetCommandStatus::failed);
            QCOMPARE(r.errorMessage, error);
            QVERIFY(r.output.isEmpty());
        }
    }

    void idFoundSkipsTheNameSearch() {
        Fixture f;
        f.executor.byId.insert(QStringLiteral("Editor"), QStringLiteral("/apps/Editor.desktop"));
        f.run(f.envelope(QStringLiteral("open_app"),
                         {{QStringLiteral("bundle_id_or_name"), text("Editor")}}),
              approved());
        QCOMPARE(f.executor.lookups, QStringList{QStringLiteral("id:Editor")});
    }

    void missingPermissionComesBeforeArguments() {
        Fixture f;
        const NibbetCommandResult r =
            f.run(f.envelope(QStringLiteral("messages.draft"),
                             {{QStringLiteral("recipient"), NibbetJSONValue::number(3)}}),
                  approved());
        QCOMPARE(r.errorMessage, QStringLiteral("Missing local permission: automation:Messages."));
        QCOMPARE(f.permissions.asked, QStringList{QStringLiteral("automation:Messages")});
    }

    void draftLink_data() {
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("link"); // empty: no link

        QTest::newRow("plain") << "Mom" << QString() << "sms:Mom";
        QTest::newRow("empty body adds no query") << "Mom"
                                                  << ""
                                                  << "sms:Mom";
        QTest::newRow("phone number with spaces")
            << "  +1 555 0100 " << QString() << "sms:+1%20555%200100";
        QTest::newRow("slash escaped") << "a/b" << QString() << "sms:a%2Fb";
        QTest::newRow("query and fragment characters escaped")
            << "a?b#c&d" << QString() << "sms:a%3Fb%23c%26d";
        QTest::newRow("path characters kept")
            << "x@y.z;a=b,c:d!$'()*" << QString() << "sms:x@y.z;a=b,c:d!$'()*";
        QTest::newRow("non-ASCII as UTF-8") << "Zoë" << QString() << "sms:Zo%C3%AB";
        QTest::newRow("body encoded as a query value")
            << "Mom"
            << "on my way & 5+5=10? #1 "
            << "sms:Mom?body=on%20my%20way%20%26%205%2B5%3D10%3F%20%231%20";
        QTest::newRow("blank") << " \t " << QString() << QString();
        QTest::newRow("line break inside") << "Mo\r\nm" << QString() << QString();
        QTest::newRow("control character")
            << QString::fromUtf8("Mo\x07m") << QString() << QString();
        QTest::newRow("paragraph separator")
            << QString::fromUtf8("Mo\u2029m") << QString() << QString();
        QTest::newRow("direction override")
            << QString::fromUtf8("Mo\u202Em") << QString() << QString();
    }

    void draftLink() {
        QFETCH(QString, recipient);
        QFETCH(QString, body);
        QFETCH(QString, link);
        const std::optional<QUrl> url = LocalActionRunner::messagesDraftURL(
            recipient, body.isNull() ? std::nullopt : std::optional(body));
        QCOMPARE(url ? url->toString(QUrl::FullyEncoded) : QString(), link);
        if (url && !body.isEmpty()) {
            QCOMPARE(url->query(QUrl::FullyDecoded),
                     QStringLiteral("body=") + body); // reads back to the same text
        }
    }
};

QTEST_GUILESS_MAIN(TestLocalActionRunner)
#include "tst_localactionrunner.moc"
