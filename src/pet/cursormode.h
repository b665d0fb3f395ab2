// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

// How the pet reacts to the pointer, in the order of the cursor menu; chipkoo clings.
enum class CursorMode { neutral, attract, push, chipkoo };

namespace CursorModes {
QString rawValue(CursorMode mode);
// An exact match of a raw value; anything else is none.
std::optional<CursorMode> fromRawValue(const QString& raw);
} // namespace CursorModes
