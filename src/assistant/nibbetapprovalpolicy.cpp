// SPDX-License-Identifier: MIT
#include "assistant/nibbetapprovalpolicy.h"

#include "platform/rawnames.h"

namespace {
constexpr RawNames<NibbetApprovalPolicy, 6> raws("deny", "ask_every_time", "allow_low_risk",
                                                 "allow_specific_action", "allow_while_present",
                                                 "allow_until_expiry");
} // namespace

QString NibbetApprovalPolicies::rawValue(NibbetApprovalPolicy value) {
    return raws.rawValue(value);
}

std::optional<NibbetApprovalPolicy> NibbetApprovalPolicies::fromRawValue(const QString& raw) {
    return raws.fromRawValue(raw);
}
