// SPDX-License-Identifier: MIT
#include "assistant/nibbetassistantplan.h"

#include "assistant/nibbetjsonreader.h"
#include "assistant/nibbetwire.h"

#include <QJsonArray>

#include <array>

namespace {
const std::array<QLatin1String, 4> caseKeys = {QLatin1String("localAction"),
                                               QLatin1String("remoteCommand"),
                                               QLatin1String("clarify"), QLatin1String("respond")};
const QLatin1String payloadKey("_0");
} // namespace

NibbetAssistantPlan::Step NibbetAssistantPlan::Step::localAction(const NibbetCommandEnvelope& c) {
    Step s;
    s.m_kind = Kind::localAction;
    s.m_command = c;
    return s;
}

NibbetAssistantPlan::Step NibbetAssistantPlan::Step::remoteCommand(const NibbetCommandEnvelope& c) {
    Step s;
    s.m_kind = Kind::remoteCommand;
    s.m_command = c;
    return s;
}

NibbetAssistantPlan::Step NibbetAssistantPlan::Step::clarify(const QString& question) {
    Step s;
    s.m_kind = Kind::clarify;
    s.m_text = question;
    return s;
}

NibbetAssistantPlan::Step NibbetAssistantPlan::Step::respond(const QString& answer) {
    Step s;
    s.m_kind = Kind::respond;
    s.m_text = answer;
    return s;
}

QJsonObject NibbetAssistantPlan::Step::toJson() const {
    const QJsonValue payload = m_command ? QJsonValue(m_command->toJson()) : QJsonValue(m_text);
    return QJsonObject{
        {caseKeys[static_cast<std::size_t>(m_kind)], QJsonObject{{payloadKey, payload}}}};
}

std::optional<NibbetAssistantPlan::Step> NibbetAssistantPlan::Step::fromJson(const QJsonValue& json,
                                                                             QString* error) {
    NibbetJsonReader r(json);
    std::optional<Kind> kind;
    int found = 0;
    if (r.ok()) {
        const QJsonObject object = json.toObject();
        for (std::size_t i = 0; i < caseKeys.size(); ++i) {
            if (object.contains(caseKeys[i])) {
                ++found;
                kind = static_cast<Kind>(i);
            }
        }
        if (found != 1)
            r.fail(QStringLiteral("Invalid number of keys found, expected one."));
    }
    Step s;
    if (r.ok()) {
        NibbetJsonReader inner(r.value(caseKeys[static_cast<std::size_t>(*kind)]));
        s.m_kind = *kind;
        if (*kind == Kind::localAction || *kind == Kind::remoteCommand) {
            QString envelopeError;
            s.m_command = NibbetCommandEnvelope::fromJson(inner.value(payloadKey), &envelopeError);
            if (inner.ok() && !s.m_command)
                inner.fail(envelopeError);
        } else {
            s.m_text = inner.string(payloadKey);
        }
        if (!inner.ok())
            r.fail(inner.error());
    }
    if (!r.ok()) {
        if (error)
            *error = r.error();
        return std::nullopt;
    }
    return s;
}

QJsonObject NibbetAssistantPlan::toJson() const {
    QJsonArray stepArray;
    for (const Step& step : steps)
        stepArray.append(step.toJson());
    return QJsonObject{
        {QLatin1String("schema_version"), schemaVersion},
        {QLatin1String("request_id"), NibbetWire::uuidText(requestId)},
        {QLatin1String("steps"), stepArray},
    };
}

std::optional<NibbetAssistantPlan> NibbetAssistantPlan::fromJson(const QJsonValue& json,
                                                                 QString* error) {
    NibbetJsonReader r(json);
    NibbetAssistantPlan plan;
    if (r.has(QLatin1String("schema_version")))
        plan.schemaVersion = r.integer(QLatin1String("schema_version"));
    plan.requestId = r.uuid(QLatin1String("request_id"));
    const QJsonValue stepArray = r.value(QLatin1String("steps"));
    if (r.ok() && !stepArray.isArray())
        r.fail(QStringLiteral("Expected an array for key \"steps\"."));
    if (r.ok()) {
        for (const QJsonValue& element : stepArray.toArray()) {
            QString stepError;
            const std::optional<Step> step = Step::fromJson(element, &stepError);
            if (!step) {
                r.fail(stepError);
                break;
            }
            plan.steps.append(*step);
        }
    }
    if (!r.ok()) {
        if (error)
            *error = r.error();
        return std::nullopt;
    }
    return plan;
}

size_t qHash(const NibbetAssistantPlan::Step& step, size_t seed) {
    seed = qHashMulti(seed, static_cast<int>(step.kind()), step.text());
    return step.command() ? qHash(*step.command(), seed) : seed;
}

size_t qHash(const NibbetAssistantPlan& plan, size_t seed) {
    seed = qHashMulti(seed, plan.schemaVersion, plan.requestId);
    for (const NibbetAssistantPlan::Step& step : plan.steps)
        seed = qHash(step, seed);
    return seed;
}
