// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <array>
#include <optional>

// How much harm an action could do. No ordering is defined between the cases.
enum class NibbetRiskLevel { presence, low, medium, high, critical };

namespace NibbetRiskLevels {
inline constexpr std::array<NibbetRiskLevel, 5> allCases = {
    NibbetRiskLevel::presence, NibbetRiskLevel::low, NibbetRiskLevel::medium, NibbetRiskLevel::high,
    NibbetRiskLevel::critical};

QString rawValue(NibbetRiskLevel value);
// Exact, case-sensitive match of a raw value; anything else is none.
std::optional<NibbetRiskLevel> fromRawValue(const QString& raw);
} // namespace NibbetRiskLevels
