// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <array>
#include <optional>

// The life of a command. The local runner reports succeeded, failed and denied; an approval carries
// approved.
enum class NibbetCommandStatus {
    created,
    routed,
    delivered,
    awaitingApproval,
    approved,
    executing,
    succeeded,
    failed,
    denied,
    expired,
    cancelled
};

namespace NibbetCommandStatuses {
inline constexpr std::array<NibbetCommandStatus, 11> allCases = {
    NibbetCommandStatus::created,   NibbetCommandStatus::routed,
    NibbetCommandStatus::delivered, NibbetCommandStatus::awaitingApproval,
    NibbetCommandStatus::approved,  NibbetCommandStatus::executing,
    NibbetCommandStatus::succeeded, NibbetCommandStatus::failed,
    NibbetCommandStatus::denied,    NibbetCommandStatus::expired,
    NibbetCommandStatus::cancelled};

QString rawValue(NibbetCommandStatus value);
// Exact, case-sensitive match of a raw value; anything else is none.
std::optional<NibbetCommandStatus> fromRawValue(const QString& raw);
} // namespace NibbetCommandStatuses
