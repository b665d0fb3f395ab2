// SPDX-License-Identifier: MIT
#include "assistant/asksession.h"

#include "assistant/localactionrunner.h"
#include "assistant/localidentity.h"
#include "memory/memorystore.h"
#include "platform/scheduler.h"

#include <QPointer>

namespace {

std::optional<QString> stringArgument(const NibbetCommandEnvelope& command, const QString& name) {
    const auto value = command.arguments.find(name);
    return value == command.arguments.end() ? std::nullopt : value->stringValue();
}

} // namespace

AskSession::AskSession(std::shared_ptr<AssistantPlanning> assistant, LocalActionRunner& runner,
                       MemoryStore& memory, LocalIdentity& identity, Scheduler& scheduler,
                       QObject* parent)
    : QObject(parent)
    , m_transcript{firstLine}
    , m_assistant(std::move(assistant))
    , m_runner(runner)
    , m_memory(memory)
    , m_identity(identity)
    , m_scheduler(scheduler) {}

AskSession::~AskSession() = default;

void AskSession::setPrompt(const QString& prompt) {
    if (prompt == m_prompt)
        return;
    m_prompt = prompt;
    Q_EMIT promptChanged();
}

void AskSession::plan(Asker asker) {
    if (m_busy || m_running)
        return;
    const QString text = m_prompt.trimmed();
    if (text.isEmpty())
        return;
    setPrompt(QString());
    append((asker == Asker::user ? QStringLiteral("You: ") : QStringLiteral("Quib suggested: ")) +
           text);
    setPending(std::nullopt, std::nullopt);
    setBusy(true);
    ask(text, asker);
}

// GCC 12 cannot compile QStringLiteral inside a coroutine, so the coroutines below build their
// texts through these plain functions.
NibbetAssistantRequest AskSession::request(const QString& text, Asker asker) {
    NibbetAssistantRequest request;
    request.schemaVersion = 1;
    request.requestId = QUuid::createUuid();
    request.userId = m_identity.stable(LocalIdentity::userKey);
    request.deviceId = m_identity.stable(LocalIdentity::deviceKey);
    request.text = text;
    request.createdAt = m_scheduler.wallTime();
    m_memory.record(QStringLiteral("interaction"), std::nullopt,
                    (asker == Asker::user ? QStringLiteral("You asked: ")
                                          : QStringLiteral("Quib suggested: ")) +
                        text);
    return request;
}

QCoro::Task<> AskSession::ask(QString text, Asker asker) {
    const NibbetAssistantRequest sent = request(text, asker);
    QPointer<AskSession> self(this);
    const std::shared_ptr<AssistantPlanning> assistant = m_assistant;
    const NibbetAssistantPlan answer = co_await assistant->plan(sent);
    if (!self)
        co_return;
    render(answer);
    setBusy(false);
}

void AskSession::render(const NibbetAssistantPlan& plan) {
    for (const auto& step : plan.steps) {
        switch (step.kind()) {
        case NibbetAssistantPlan::Step::Kind::localAction: {
            const NibbetCommandEnvelope& command = *step.command();
            const NibbetActionDecision decision = m_runner.evaluate(command, std::nullopt);
            append(QStringLiteral("Nibbet planned: ") + command.action + QStringLiteral(" (") +
                   NibbetActionDecision::rawValue(decision.outcome) + QStringLiteral(")"));
            if (decision.reason)
                append(QStringLiteral("Reason: ") + *decision.reason);
            setPending(command, decision);
            break;
        }
        case NibbetAssistantPlan::Step::Kind::clarify:
        case NibbetAssistantPlan::Step::Kind::respond:
            append(QStringLiteral("Nibbet: ") + step.text());
            break;
        case NibbetAssistantPlan::Step::Kind::remoteCommand:
            append(remoteLine);
            break;
        }
    }
}

void AskSession::runPending(bool dryRun) {
    if (m_running || !m_pendingCommand)
        return;
    setRunning(true);
    runCommand(*m_pendingCommand, dryRun);
}

QCoro::Task<> AskSession::runCommand(NibbetCommandEnvelope command, bool dryRun) {
    QPointer<AskSession> self(this);
    NibbetCommandResult result;
    if (dryRun)
        result = co_await m_runner.run(rehearsal(command), std::nullopt);
    else
        result = co_await m_runner.run(command, approval(command));
    if (self)
        finishRun(command, dryRun, result);
}

NibbetCommandEnvelope AskSession::rehearsal(const NibbetCommandEnvelope& command) {
    return command.addingArguments({{QStringLiteral("dry_run"), NibbetJSONValue::boolean(true)}});
}

NibbetApprovalProof AskSession::approval(const NibbetCommandEnvelope& command) {
    return {command.commandId, NibbetCommandStatus::approved, QStringLiteral("local.user_click")};
}

void AskSession::finishRun(const NibbetCommandEnvelope& command, bool dryRun,
                           const NibbetCommandResult& result) {
    const QString status = NibbetCommandStatuses::rawValue(result.status);
    if (!dryRun)
        m_memory.record(QStringLiteral("action"), std::nullopt,
                        QStringLiteral("Ran ") + command.action + QStringLiteral(": ") +
                            actionSummary(command) + QStringLiteral(" → ") + status);
    append(QStringLiteral("Nibbet: ") + command.action + QLatin1Char(' ') + status +
           QLatin1Char('.'));
    const auto application = result.output.find(QStringLiteral("application"));
    if (application != result.output.end() && application->stringValue())
        append((dryRun ? QStringLiteral("Rehearsed: it would open ") : QStringLiteral("Opened ")) +
               *application->stringValue() + QLatin1Char('.'));
    if (result.errorMessage)
        append(QStringLiteral("Error: ") + *result.errorMessage);
    if (m_pendingCommand && m_pendingCommand->commandId == command.commandId) {
        const bool finished = !dryRun && (result.status == NibbetCommandStatus::succeeded ||
                                          result.status == NibbetCommandStatus::denied);
        if (finished)
            setPending(std::nullopt, std::nullopt);
        else
            setPending(command, m_runner.evaluate(command, std::nullopt));
    }
    setRunning(false);
}

std::optional<QString> AskSession::targetOf(const NibbetCommandEnvelope& command) {
    if (command.action != QLatin1String("open_app"))
        return std::nullopt;
    const auto target = m_runner.appTarget(command);
    if (!target)
        return QStringLiteral("No installed application answers to “") +
               stringArgument(command, QStringLiteral("bundle_id_or_name")).value_or(QString()) +
               QStringLiteral("”.");
    if (target->candidates > 1)
        return QStringLiteral("Opens ") + target->title +
               QStringLiteral(" (the best of %1 applications that fit).").arg(target->candidates);
    return QStringLiteral("Opens ") + target->title + QLatin1Char('.');
}

void AskSession::cancelPending() {
    setPending(std::nullopt, std::nullopt);
}

QString AskSession::actionSummary(const NibbetCommandEnvelope& command) {
    if (command.action == QLatin1String("open_url"))
        return stringArgument(command, QStringLiteral("url")).value_or(QStringLiteral("Open URL"));
    if (command.action == QLatin1String("open_app"))
        return stringArgument(command, QStringLiteral("bundle_id_or_name"))
            .value_or(QStringLiteral("Open app"));
    if (command.action == QLatin1String("messages.draft")) {
        const QString recipient = stringArgument(command, QStringLiteral("recipient"))
                                      .value_or(QStringLiteral("recipient"));
        const QString body = stringArgument(command, QStringLiteral("body")).value_or(QString());
        if (body.isEmpty())
            return QStringLiteral("Draft a message to ") + recipient + QLatin1Char('.');
        return QStringLiteral("Draft to ") + recipient + QStringLiteral(": ") + body;
    }
    return command.action;
}

void AskSession::append(const QString& line) {
    m_transcript.append(line);
    Q_EMIT transcriptChanged();
}

void AskSession::setBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void AskSession::setRunning(bool running) {
    if (running == m_running)
        return;
    m_running = running;
    Q_EMIT runningChanged();
}

void AskSession::setPending(std::optional<NibbetCommandEnvelope> command,
                            std::optional<NibbetActionDecision> decision) {
    m_pendingCommand = std::move(command);
    m_pendingDecision = std::move(decision);
    m_pendingTarget = m_pendingCommand ? targetOf(*m_pendingCommand) : std::nullopt;
    Q_EMIT pendingChanged();
}
