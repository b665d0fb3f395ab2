// SPDX-License-Identifier: MIT
#include "assistant/localactionrunner.h"

#include "platform/scheduler.h"

#include <QCoreApplication>
#include <QCoro/QCoroThread>
#include <QThread>

#include <algorithm>

namespace {
const QLatin1String openUrlAction("open_url");
const QLatin1String openAppAction("open_app");
const QLatin1String draftAction("messages.draft");

NibbetActionDescriptor descriptor(const QString& name, NibbetRiskLevel risk,
                                  const QStringList& permissions) {
    return NibbetActionDescriptor{name, 1, risk, permissions, true, true, true};
}

std::optional<QString> stringArgument(const NibbetCommandEnvelope& command, QLatin1String key) {
    const auto it = command.arguments.constFind(key);
    if (it == command.arguments.cend())
        return std::nullopt;
    return it->stringValue();
}

bool isDryRun(const NibbetCommandEnvelope& command) {
    const auto it = command.arguments.constFind(QLatin1String("dry_run"));
    return it != command.arguments.cend() && it->boolValue() == true;
}

bool hasLineBreakOrControl(const QString& text) {
    for (const uint scalar : text.toUcs4()) {
        const auto category = QChar::category(scalar);
        if (category == QChar::Other_Control || category == QChar::Other_Format ||
            category == QChar::Separator_Line || category == QChar::Separator_Paragraph)
            return true;
    }
    return false;
}
} // namespace

LocalActionRunner::LocalActionRunner(LocalPermissionChecking& permissions,
                                     LocalActionExecuting& executor, Scheduler& scheduler)
    : m_permissions(permissions)
    , m_executor(executor)
    , m_scheduler(scheduler) {
    const QList<NibbetActionDescriptor> table = {
        descriptor(openUrlAction, NibbetRiskLevel::low, {}),
        descriptor(openAppAction, NibbetRiskLevel::low, {}),
        descriptor(draftAction, NibbetRiskLevel::medium, {QStringLiteral("automation:Messages")}),
    };
    for (const NibbetActionDescriptor& d : table)
        m_actions.insert(d.name, d);
}

NibbetActionDecision
LocalActionRunner::evaluate(const NibbetCommandEnvelope& command,
                            const std::optional<NibbetApprovalProof>& approval) const {
    const auto found = m_actions.constFind(command.action);
    if (found == m_actions.cend())
        return {1, NibbetActionDecision::Outcome::deny,
                LocalActionError::unknownAction(command.action).message(),
                NibbetApprovalPolicy::deny};
    if (command.expiresAt <= m_scheduler.wallTime())
        return {1, NibbetActionDecision::Outcome::deny,
                LocalActionError::expiredCommand().message(), NibbetApprovalPolicy::deny};
    if (!found->requiresUserConfirmation)
        return {1, NibbetActionDecision::Outcome::allow, std::nullopt, std::nullopt};
    if (isDryRun(command))
        return {1, NibbetActionDecision::Outcome::allow, std::nullopt, std::nullopt};
    if (approval && approval->commandId == command.commandId &&
        approval->confirmedStatus == NibbetCommandStatus::approved)
        return {1, NibbetActionDecision::Outcome::allow, std::nullopt, std::nullopt};
    return {1, NibbetActionDecision::Outcome::needsApproval,
            QStringLiteral("Your approval is required before ") + command.action + QLatin1Char('.'),
            NibbetApprovalPolicy::askEveryTime};
}

QCoro::Task<NibbetCommandResult>
LocalActionRunner::run(NibbetCommandEnvelope command, std::optional<NibbetApprovalProof> approval) {
    // Every platform call is made on the main thread.
    if (QCoreApplication::instance() && QThread::currentThread() != qApp->thread())
        co_await QCoro::moveToThread(qApp->thread());
    co_return perform(command, approval);
}

NibbetCommandResult LocalActionRunner::perform(const NibbetCommandEnvelope& command,
                                               const std::optional<NibbetApprovalProof>& approval) {
    const NibbetActionDecision decision = evaluate(command, approval);
    if (decision.outcome != NibbetActionDecision::Outcome::allow)
        return {1,  command.commandId, NibbetCommandStatus::denied,
                {}, decision.reason,   m_scheduler.wallTime()};
    // A rehearsal checks all the run would (permissions, arguments, the application it would
    // open) and reports what the run would, short of the effect.
    const bool rehearse = isDryRun(command);
    QString title;
    Failure failure = enforceRequiredPermissions(m_actions.value(command.action));
    if (!failure) {
        if (command.action == openUrlAction)
            failure = openURL(command, rehearse);
        else if (command.action == openAppAction)
            failure = openApp(command, rehearse, &title);
        else if (command.action == draftAction)
            failure = draftMessage(command, rehearse);
        else
            failure = LocalActionError::unknownAction(command.action);
    }
    if (failure)
        return {1,  command.commandId,  NibbetCommandStatus::failed,
                {}, failure->message(), m_scheduler.wallTime()};
    NibbetJSONValue::Object output{
        {QStringLiteral("action"), NibbetJSONValue::string(command.action)}};
    if (rehearse)
        output.insert(QStringLiteral("dry_run"), NibbetJSONValue::boolean(true));
    if (!title.isEmpty())
        output.insert(QStringLiteral("application"), NibbetJSONValue::string(title));
    return {1,      command.commandId, NibbetCommandStatus::succeeded,
            output, std::nullopt,      m_scheduler.wallTime()};
}

LocalActionRunner::Failure
LocalActionRunner::enforceRequiredPermissions(const NibbetActionDescriptor& descriptor) {
    for (const QString& permission : descriptor.requiredLocalPermissions)
        if (!m_permissions.isGranted(permission))
            return LocalActionError::missingLocalPermission(permission);
    return std::nullopt;
}

LocalActionRunner::Failure LocalActionRunner::openURL(const NibbetCommandEnvelope& command,
                                                      bool rehearse) {
    const std::optional<QString> text = stringArgument(command, QLatin1String("url"));
    const QUrl url = text ? QUrl(*text, QUrl::StrictMode) : QUrl();
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return LocalActionError::invalidArgument(QStringLiteral("url"));
    if (rehearse)
        return std::nullopt;
    if (!m_executor.openURL(url))
        return LocalActionError::executionFailed(QStringLiteral("Could not open URL."));
    return std::nullopt;
}

std::optional<QString> LocalActionRunner::resolveApp(const QString& words) {
    std::optional<QString> location = m_executor.findApplication(words);
    if (!location)
        location = applicationURL(words);
    return location;
}

std::optional<LocalActionRunner::AppTarget>
LocalActionRunner::appTarget(const NibbetCommandEnvelope& command) {
    if (command.action != openAppAction)
        return std::nullopt;
    const std::optional<QString> text = stringArgument(command, QLatin1String("bundle_id_or_name"));
    if (!text)
        return std::nullopt;
    const std::optional<QString> location = resolveApp(*text);
    if (!location)
        return std::nullopt;
    return AppTarget{m_executor.applicationTitle(*location),
                     std::max(1, m_executor.applicationsAnswering(text->trimmed()))};
}

LocalActionRunner::Failure LocalActionRunner::openApp(const NibbetCommandEnvelope& command,
                                                      bool rehearse, QString* title) {
    const std::optional<QString> text = stringArgument(command, QLatin1String("bundle_id_or_name"));
    if (!text)
        return LocalActionError::invalidArgument(QStringLiteral("bundle_id_or_name"));
    const std::optional<QString> location = resolveApp(*text);
    if (!location)
        return LocalActionError::executionFailed(QStringLiteral("Could not find application ") +
                                                 *text + QLatin1Char('.'));
    if (title)
        *title = m_executor.applicationTitle(*location);
    if (!rehearse)
        m_executor.openApplication(*location);
    return std::nullopt;
}

std::optional<QString> LocalActionRunner::applicationURL(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return m_executor.applicationNamed(trimmed);
}

LocalActionRunner::Failure LocalActionRunner::draftMessage(const NibbetCommandEnvelope& command,
                                                           bool rehearse) {
    const std::optional<QUrl> link =
        messagesDraftURL(stringArgument(command, QLatin1String("recipient")),
                         stringArgument(command, QLatin1String("body")));
    if (!link)
        return LocalActionError::invalidArgument(QStringLiteral("recipient"));
    if (rehearse)
        return std::nullopt;
    if (!m_executor.openURL(*link))
        return LocalActionError::executionFailed(QStringLiteral("Could not open Messages draft."));
    return std::nullopt;
}

std::optional<QUrl> LocalActionRunner::messagesDraftURL(const std::optional<QString>& recipient,
                                                        const std::optional<QString>& body) {
    const QString trimmed = recipient.value_or(QString()).trimmed();
    if (trimmed.isEmpty() || hasLineBreakOrControl(trimmed))
        return std::nullopt;
    // The path set without "?", "#", "&" and "/": letters, digits and - . _ ~ ! $ ' ( ) * + , ; = :
    // @
    const QByteArray path = trimmed.toUtf8().toPercentEncoding(QByteArrayLiteral("!$'()*+,;=:@"));
    QByteArray link = QByteArrayLiteral("sms:") + path;
    if (body && !body->isEmpty())
        link += QByteArrayLiteral("?body=") + body->toUtf8().toPercentEncoding();
    const QUrl url = QUrl::fromEncoded(link, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}
