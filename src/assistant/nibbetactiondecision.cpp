// SPDX-License-Identifier: MIT
#include "assistant/nibbetactiondecision.h"

#include "assistant/nibbetjsonreader.h"

namespace {
const std::array<const char*, 3> outcomeRaws = {"allow", "needs_approval", "deny"};
}

QString NibbetActionDecision::rawValue(Outcome outcome) {
    return QString::fromLatin1(outcomeRaws[static_cast<std::size_t>(outcome)]);
}

std::optional<NibbetActionDecision::Outcome>
NibbetActionDecision::outcomeFromRawValue(const QString& raw) {
    for (std::size_t i = 0; i < outcomeRaws.size(); ++i)
        if (raw == QLatin1String(outcomeRaws[i]))
            return static_cast<Outcome>(i);
    return std::nullopt;
}

QJsonObject NibbetActionDecision::toJson() const {
    QJsonObject o{
        {QLatin1String("schema_version"), schemaVersion},
        {QLatin1String("outcome"), rawValue(outcome)},
    };
    if (reason)
        o.insert(QLatin1String("reason"), *reason);
    if (requiredApprovalPolicy)
        o.insert(QLatin1String("required_approval_policy"),
                 NibbetApprovalPolicies::rawValue(*requiredApprovalPolicy));
    return o;
}

std::optional<NibbetActionDecision> NibbetActionDecision::fromJson(const QJsonValue& json,
                                                                   QString* error) {
    NibbetJsonReader r(json);
    NibbetActionDecision d;
    if (r.has(QLatin1String("schema_version")))
        d.schemaVersion = r.integer(QLatin1String("schema_version"));
    d.outcome = r.enumeration(QLatin1String("outcome"), outcomeFromRawValue);
    d.reason = r.optionalString(QLatin1String("reason"));
    d.requiredApprovalPolicy = r.optionalEnumeration(QLatin1String("required_approval_policy"),
                                                     NibbetApprovalPolicies::fromRawValue);
    if (!r.ok()) {
        if (error)
            *error = r.error();
        return std::nullopt;
    }
    return d;
}

size_t qHash(const NibbetActionDecision& d, size_t seed) {
    return qHashMulti(
        seed, d.schemaVersion, static_cast<int>(d.outcome), d.reason.value_or(QString()),
        d.reason.has_value(),
        static_cast<int>(d.requiredApprovalPolicy.value_or(NibbetApprovalPolicy::deny)),
        d.requiredApprovalPolicy.has_value());
}
