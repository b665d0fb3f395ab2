// SPDX-License-Identifier: MIT
#pragma once

#include "pet/mood.h"

#include <QString>

#include <optional>

// One sample of what the user is doing.
struct LocalContextSnapshot {
    std::optional<QString> appId;
    std::optional<QString> appName;
    Mood mood = Mood::neutral;
    double idleSeconds = 0;
    std::optional<QString> browserHost;
    friend bool operator==(const LocalContextSnapshot&, const LocalContextSnapshot&) = default;
};
