// SPDX-License-Identifier: MIT
#include "assistant/nibbetcommandstatus.h"

#include "platform/rawnames.h"

namespace {
constexpr RawNames<NibbetCommandStatus, 11> raws("created", "routed", "delivered",
                                                 "awaiting_approval", "approved", "executing",
                                                 "succeeded", "failed", "denied", "expired",
                                                 "cancelled");
} // namespace

QString NibbetCommandStatuses::rawValue(NibbetCommandStatus value) {
    return raws.rawValue(value);
}

std::optional<NibbetCommandStatus> NibbetCommandStatuses::fromRawValue(const QString& raw) {
    return raws.fromRawValue(raw);
}
