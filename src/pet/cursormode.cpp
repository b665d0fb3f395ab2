// SPDX-License-Identifier: MIT
#include "pet/cursormode.h"

#include "platform/rawnames.h"

namespace {
constexpr RawNames<CursorMode, 4> raws("neutral", "attract", "push", "chipkoo");
}

QString CursorModes::rawValue(CursorMode mode) {
    return raws.rawValue(mode);
}

std::optional<CursorMode> CursorModes::fromRawValue(const QString& raw) {
    return raws.fromRawValue(raw);
}
