// SPDX-License-Identifier: MIT
#include "assistant/nibbetrisklevel.h"

namespace {
const std::array<const char*, 5> raws = {"presence", "low", "medium", "high", "critical"};
} // namespace

QString NibbetRiskLevels::rawValue(NibbetRiskLevel value) {
    return QString::fromLatin1(raws[static_cast<std::size_t>(value)]);
}

std::optional<NibbetRiskLevel> NibbetRiskLevels::fromRawValue(const QString& raw) {
    for (std::size_t i = 0; i < raws.size(); ++i)
        if (raw == QLatin1String(raws[i]))
            return static_cast<NibbetRiskLevel>(i);
    return std::nullopt;
}
