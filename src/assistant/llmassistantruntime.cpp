// SPDX-License-Identifier: MIT
#include "assistant/llmassistantruntime.h"

#include "assistant/rulebasedassistantruntime.h"
#include "backend/backendclient.h"
#include "backend/backendendpoint.h"
#include "backend/backendjson.h"
#include "memory/memorystore.h"
#include "platform/scheduler.h"
#include "platform/trace.h"

#include <QCoro/QCoroFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>

namespace {

QString typeMismatch(const QString& key) {
    return QStringLiteral("the answer's \"%1\" has the wrong type").arg(key);
}

std::optional<QString> trimmedNonEmpty(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

NibbetAssistantPlan oneStep(const NibbetAssistantRequest& request,
                            const NibbetAssistantPlan::Step& step) {
    return NibbetAssistantPlan{1, request.requestId, {step}};
}

} // namespace

LLMAssistantRuntime::LLMAssistantRuntime(Scheduler& scheduler, BackendClient& client,
                                         MemoryProvider memoryProvider,
                                         std::unique_ptr<AssistantPlanning> fallback)
    : m_scheduler(scheduler)
    , m_client(client)
    , m_fallback(fallback ? std::move(fallback)
                          : std::make_unique<RuleBasedAssistantRuntime>(scheduler))
    , m_memoryProvider(std::move(memoryProvider)) {}

LLMAssistantRuntime::~LLMAssistantRuntime() = default;

LLMAssistantRuntime::MemoryProvider LLMAssistantRuntime::memoryDigest(MemoryStore& store) {
    return [&store] { return store.promptContext(60); };
}

QCoro::Task<NibbetAssistantPlan> LLMAssistantRuntime::plan(NibbetAssistantRequest request) {
    const QString utterance = request.text.trimmed();
    if (utterance.isEmpty())
        co_return co_await fallBack(request);

    const QStringList memory = m_memoryProvider ? m_memoryProvider() : QStringList();
    const PostPlanResult posted = co_await postPlan(utterance, memory);
    if (!posted.response) {
        qWarning().noquote() << QStringLiteral("Nibbet: assistant-plan failed (") + posted.error +
                                    QStringLiteral("); falling back to rule-based planner");
        co_return co_await fallBack(request);
    }
    const std::optional<NibbetAssistantPlan> mapped = mapPlan(posted.response->plan, request);
    if (!mapped || mapped->steps.isEmpty())
        co_return co_await fallBack(request);
    TAMSEL_TRACE() << "Planner.source = backend";
    co_return *mapped;
}

QCoro::Task<NibbetAssistantPlan> LLMAssistantRuntime::fallBack(NibbetAssistantRequest request) {
    TAMSEL_TRACE() << "Planner.source = fallback";
    co_return co_await m_fallback->plan(std::move(request));
}

QCoro::Task<LLMAssistantRuntime::PostPlanResult> LLMAssistantRuntime::postPlan(QString utterance,
                                                                               QStringList memory) {
    const int hour = m_scheduler.wallTime().toLocalTime().time().hour();
    QByteArray body =
        QJsonDocument(QJsonObject{
                          {QStringLiteral("utterance"), utterance},
                          {QStringLiteral("memory"), QJsonArray::fromStringList(memory)},
                          {QStringLiteral("hour"), hour},
                          {QStringLiteral("schema_version"), 2},
                      })
            .toJson(QJsonDocument::Compact);

    const BackendReply reply =
        co_await m_client.send(BackendEndpoint::assistantPlan(), std::move(body));
    if (reply.isTransportFailure())
        co_return PostPlanResult{std::nullopt, reply.transportError};
    if (!BackendEndpoint::assistantPlan().accepts(reply.status))
        co_return PostPlanResult{
            std::nullopt, QStringLiteral("assistant-plan returned HTTP %1").arg(reply.status)};
    // A large answer must not hold up the pet: decode it on a worker thread.
    co_return co_await QtConcurrent::run(&LLMAssistantRuntime::decodeResponse, reply.body);
}

LLMAssistantRuntime::PostPlanResult LLMAssistantRuntime::decodeResponse(const QByteArray& body) {
    const auto fail = [](const QString& why) { return PostPlanResult{std::nullopt, why}; };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(QStringLiteral("the answer is not JSON: %1 at offset %2")
                        .arg(parseError.errorString())
                        .arg(parseError.offset));
    if (!document.isObject())
        return fail(QStringLiteral("the answer is not a JSON object"));
    const QJsonObject root = document.object();

    PlanResponse response;
    const QJsonValue version = root.value(QStringLiteral("schema_version"));
    if (!version.isUndefined() && !version.isNull()) {
        const double number = version.toDouble(0.5);
        if (!version.isDouble() || number != static_cast<int>(number))
            return fail(typeMismatch(QStringLiteral("schema_version")));
        response.schemaVersion = static_cast<int>(number);
    }

    const QJsonValue planValue = root.value(QStringLiteral("plan"));
    if (planValue.isUndefined() || planValue.isNull())
        return fail(QStringLiteral("the answer has no \"plan\""));
    if (!planValue.isObject())
        return fail(typeMismatch(QStringLiteral("plan")));
    const QJsonObject plan = planValue.toObject();

    const QJsonValue kind = plan.value(QStringLiteral("kind"));
    if (kind.isUndefined() || kind.isNull())
        return fail(QStringLiteral("the answer's plan has no \"kind\""));
    if (!kind.isString())
        return fail(typeMismatch(QStringLiteral("kind")));
    response.plan.kind = kind.toString();
    for (const auto& [key, field] : {std::pair{QStringLiteral("action"), &response.plan.action},
                                     std::pair{QStringLiteral("risk"), &response.plan.risk},
                                     std::pair{QStringLiteral("text"), &response.plan.text}})
        if (!BackendJson::readOptionalText(plan, key, *field))
            return fail(typeMismatch(key));

    const QJsonValue argsValue = plan.value(QStringLiteral("args"));
    if (!argsValue.isUndefined() && !argsValue.isNull()) {
        if (!argsValue.isObject())
            return fail(typeMismatch(QStringLiteral("args")));
        const QJsonObject args = argsValue.toObject();
        PlanArgs parsed;
        for (const auto& [key, field] : {std::pair{QStringLiteral("url"), &parsed.url},
                                         std::pair{QStringLiteral("app"), &parsed.app},
                                         std::pair{QStringLiteral("recipient"), &parsed.recipient},
                                         std::pair{QStringLiteral("body"), &parsed.body}})
            if (!BackendJson::readOptionalText(args, key, *field))
                return fail(typeMismatch(key));
        response.plan.args = parsed;
    }
    return PostPlanResult{response, {}};
}

std::optional<NibbetAssistantPlan>
LLMAssistantRuntime::mapPlan(const PlanBody& body, const NibbetAssistantRequest& request) const {
    if (body.kind == QLatin1String("clarify") || body.kind == QLatin1String("respond")) {
        const std::optional<QString> text = trimmedNonEmpty(body.text);
        if (!text)
            return std::nullopt;
        return oneStep(request, body.kind == QLatin1String("clarify")
                                    ? NibbetAssistantPlan::Step::clarify(*text)
                                    : NibbetAssistantPlan::Step::respond(*text));
    }
    if (body.kind != QLatin1String("localAction") || !body.action)
        return std::nullopt;
    const std::optional<LocalActionMapping> mapping = localActionMapping(*body.action);
    if (!mapping)
        return std::nullopt;
    const NibbetJSONValue::Object arguments = localArguments(*body.action, body.args);
    if (arguments.isEmpty())
        return std::nullopt;

    const QDateTime now = m_scheduler.wallTime().toUTC();
    return oneStep(
        request,
        NibbetAssistantPlan::Step::localAction(NibbetCommandEnvelope::forRequest(
            request, mapping->action, mapping->risk, mapping->requiredCapability, arguments, now)));
}

std::optional<LLMAssistantRuntime::LocalActionMapping>
LLMAssistantRuntime::localActionMapping(const QString& action) {
    if (action == QLatin1String("open_url"))
        return LocalActionMapping{action, NibbetRiskLevel::low, QStringLiteral("local.open_url")};
    if (action == QLatin1String("open_app"))
        return LocalActionMapping{action, NibbetRiskLevel::low, QStringLiteral("local.open_app")};
    if (action == QLatin1String("messages.draft"))
        return LocalActionMapping{action, NibbetRiskLevel::medium,
                                  QStringLiteral("local.messages.draft")};
    return std::nullopt;
}

NibbetJSONValue::Object LLMAssistantRuntime::localArguments(const QString& action,
                                                            const std::optional<PlanArgs>& args) {
    if (!args)
        return {};
    if (action == QLatin1String("open_url")) {
        if (const auto url = trimmedNonEmpty(args->url))
            return {{QStringLiteral("url"), NibbetJSONValue::string(*url)}};
    } else if (action == QLatin1String("open_app")) {
        if (const auto app = trimmedNonEmpty(args->app))
            return {{QStringLiteral("bundle_id_or_name"), NibbetJSONValue::string(*app)}};
    } else if (action == QLatin1String("messages.draft")) {
        const auto recipient = trimmedNonEmpty(args->recipient);
        // The body goes on exactly as written.
        if (recipient && args->body && !args->body->isEmpty())
            return {{QStringLiteral("recipient"), NibbetJSONValue::string(*recipient)},
                    {QStringLiteral("body"), NibbetJSONValue::string(*args->body)}};
    }
    return {};
}
