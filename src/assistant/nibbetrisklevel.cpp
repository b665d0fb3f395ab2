// SPDX-License-Identifier: MIT
#include "assistant/nibbetrisklevel.h"

#include "platform/rawnames.h"

namespace {
constexpr RawNames<NibbetRiskLevel, 5> raws("presence", "low", "medium", "high", "critical");
} // namespace

QString NibbetRiskLevels::rawValue(NibbetRiskLevel value) {
    return raws.rawValue(value);
}

std::optional<NibbetRiskLevel> NibbetRiskLevels::fromRawValue(const QString& raw) {
    return raws.fromRawValue(raw);
}
