// SPDX-License-Identifier: MIT
#include "assistant/nibbetcommandstatus.h"

namespace {
const std::array<const char*, 11> raws = {"created",  "routed",    "delivered", "awaiting_approval",
                                          "approved", "executing", "succeeded", "failed",
                                          "denied",   "expired",   "cancelled"};
} // namespace

QString NibbetCommandStatuses::rawValue(NibbetCommandStatus value) {
    return QString::fromLatin1(raws[static_cast<std::size_t>(value)]);
}

std::optional<NibbetCommandStatus> NibbetCommandStatuses::fromRawValue(const QString& raw) {
    for (std::size_t i = 0; i < raws.size(); ++i)
        if (raw == QLatin1String(raws[i]))
            return static_cast<NibbetCommandStatus>(i);
    return std::nullopt;
}
