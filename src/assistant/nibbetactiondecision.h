// SPDX-License-Identifier: MIT
#pragma once

#include "assistant/nibbetapprovalpolicy.h"

#include <QJsonObject>

#include <array>
#include <optional>

// The runner's judgement of one envelope. JSON keys are snake case.
struct NibbetActionDecision {
    enum class Outcome { allow, needsApproval, deny };
    static inline constexpr std::array<Outcome, 3> allOutcomes = {
        Outcome::allow, Outcome::needsApproval, Outcome::deny};
    static QString rawValue(Outcome outcome);
    static std::optional<Outcome> outcomeFromRawValue(const QString& raw);

    int schemaVersion = 1;
    Outcome outcome = Outcome::deny;
    std::optional<QString> reason;
    std::optional<NibbetApprovalPolicy> requiredApprovalPolicy;

    QJsonObject toJson() const;
    // A missing "schema_version" reads as 1.
    static std::optional<NibbetActionDecision> fromJson(const QJsonValue& json,
                                                        QString* error = nullptr);
    friend bool operator==(const NibbetActionDecision&, const NibbetActionDecision&) = default;
};

size_t qHash(const NibbetActionDecision& decision, size_t seed = 0);
