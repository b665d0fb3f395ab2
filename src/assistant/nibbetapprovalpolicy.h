// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <array>
#include <optional>

// What kind of approval an action needs. The local runner produces only deny and askEveryTime; the
// rest is wire vocabulary.
enum class NibbetApprovalPolicy {
    deny,
    askEveryTime,
    allowLowRisk,
    allowSpecificAction,
    allowWhilePresent,
    allowUntilExpiry
};

namespace NibbetApprovalPolicies {
inline constexpr std::array<NibbetApprovalPolicy, 6> allCases = {
    NibbetApprovalPolicy::deny,
    NibbetApprovalPolicy::askEveryTime,
    NibbetApprovalPolicy::allowLowRisk,
    NibbetApprovalPolicy::allowSpecificAction,
    NibbetApprovalPolicy::allowWhilePresent,
    NibbetApprovalPolicy::allowUntilExpiry};

QString rawValue(NibbetApprovalPolicy value);
// Exact, case-sensitive match of a raw value; anything else is none.
std::optional<NibbetApprovalPolicy> fromRawValue(const QString& raw);
} // namespace NibbetApprovalPolicies
