// SPDX-License-Identifier: MIT
#include "assistant/rulebasedassistantruntime.h"

#include "assistant/nibbetwire.h"
#include "platform/scheduler.h"

#include <QUrl>

namespace {
NibbetAssistantPlan singleStep(const NibbetAssistantRequest& request,
                               const NibbetAssistantPlan::Step& step) {
    return NibbetAssistantPlan{1, request.requestId, {step}};
}

QString helpText() {
    return QStringLiteral("I can safely plan: open <app>, paste a URL, or message <recipient>: "
                          "<body>. (I need the network to answer questions about your day.)");
}
} // namespace

RuleBasedAssistantRuntime::RuleBasedAssistantRuntime(Scheduler& scheduler)
    : m_scheduler(scheduler) {}

QCoro::Task<NibbetAssistantPlan> RuleBasedAssistantRuntime::plan(NibbetAssistantRequest request) {
    co_return planNow(request);
}

NibbetAssistantPlan
RuleBasedAssistantRuntime::planNow(const NibbetAssistantRequest& request) const {
    const QString trimmed = request.text.trimmed();
    if (trimmed.isEmpty())
        return singleStep(request, NibbetAssistantPlan::Step::clarify(
                                       QStringLiteral("What should I help with?")));
    const QString lower = trimmed.toLower();

    if (lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://"))) {
        // The address goes on as typed: parsing only tells whether it is one.
        if (QUrl(trimmed, QUrl::StrictMode).isValid())
            return singleStep(request,
                              NibbetAssistantPlan::Step::localAction(envelope(
                                  request, QStringLiteral("open_url"), NibbetRiskLevel::low,
                                  QStringLiteral("local.open_url"),
                                  {{QStringLiteral("url"), NibbetJSONValue::string(trimmed)}})));
    }

    if (lower.startsWith(QLatin1String("open "))) {
        const QString app = trimmed.mid(5).trimmed();
        if (app.isEmpty())
            return singleStep(request, NibbetAssistantPlan::Step::clarify(
                                           QStringLiteral("Which app should I open?")));
        return singleStep(
            request, NibbetAssistantPlan::Step::localAction(envelope(
                         request, QStringLiteral("open_app"), NibbetRiskLevel::low,
                         QStringLiteral("local.open_app"),
                         {{QStringLiteral("bundle_id_or_name"), NibbetJSONValue::string(app)}})));
    }

    if (lower.startsWith(QLatin1String("message ")))
        return planMessageDraft(request, trimmed.mid(8));

    return singleStep(request, NibbetAssistantPlan::Step::respond(helpText()));
}

NibbetAssistantPlan
RuleBasedAssistantRuntime::planMessageDraft(const NibbetAssistantRequest& request,
                                            const QString& text) const {
    QStringList pieces;
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    const QStringList split =
        colon < 0 ? QStringList{text} : QStringList{text.left(colon), text.mid(colon + 1)};
    for (const QString& piece : split)
        if (!piece.isEmpty())
            pieces.append(piece.trimmed());
    if (pieces.size() != 2 || pieces.first().isEmpty())
        return singleStep(request, NibbetAssistantPlan::Step::clarify(
                                       QStringLiteral("Use: message <recipient>: <body>")));
    return singleStep(
        request, NibbetAssistantPlan::Step::localAction(
                     envelope(request, QStringLiteral("messages.draft"), NibbetRiskLevel::medium,
                              QStringLiteral("local.messages.draft"),
                              {{QStringLiteral("recipient"), NibbetJSONValue::string(pieces.at(0))},
                               {QStringLiteral("body"), NibbetJSONValue::string(pieces.at(1))}})));
}

NibbetCommandEnvelope
RuleBasedAssistantRuntime::envelope(const NibbetAssistantRequest& request, const QString& action,
                                    NibbetRiskLevel risk, const QString& capability,
                                    const NibbetJSONValue::Object& arguments) const {
    const QDateTime now = m_scheduler.wallTime().toUTC();
    return NibbetCommandEnvelope{
        1,
        QUuid::createUuid(),
        NibbetWire::uuidText(QUuid::createUuid()),
        request.userId,
        request.deviceId,
        request.userId,
        request.deviceId,
        std::nullopt,
        action,
        risk,
        capability,
        arguments,
        now.addSecs(300),
        now,
        std::nullopt,
    };
}
