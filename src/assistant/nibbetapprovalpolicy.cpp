// SPDX-License-Identifier: MIT
#include "assistant/nibbetapprovalpolicy.h"

namespace {
const std::array<const char*, 6> raws = {"deny",
                                         "ask_every_time",
                                         "allow_low_risk",
                                         "allow_specific_action",
                                         "allow_while_present",
                                         "allow_until_expiry"};
} // namespace

QString NibbetApprovalPolicies::rawValue(NibbetApprovalPolicy value) {
    return QString::fromLatin1(raws[static_cast<std::size_t>(value)]);
}

std::optional<NibbetApprovalPolicy> NibbetApprovalPolicies::fromRawValue(const QString& raw) {
    for (std::size_t i = 0; i < raws.size(); ++i)
        if (raw == QLatin1String(raws[i]))
            return static_cast<NibbetApprovalPolicy>(i);
    return std::nullopt;
}
