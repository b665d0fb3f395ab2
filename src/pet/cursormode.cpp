// SPDX-License-Identifier: MIT
#include "pet/cursormode.h"

#include <array>

namespace {
const std::array<const char*, 4> raws = {"neutral", "attract", "push", "chipkoo"};
}

QString CursorModes::rawValue(CursorMode mode) {
    return QString::fromLatin1(raws[static_cast<std::size_t>(mode)]);
}

std::optional<CursorMode> CursorModes::fromRawValue(const QString& raw) {
    for (std::size_t i = 0; i < raws.size(); ++i)
        if (raw == QLatin1String(raws[i]))
            return static_cast<CursorMode>(i);
    return std::nullopt;
}
