// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

// A suggestion from screen perception: a text for the pet to say and, when the backend
// proposed a usable action, a ready-made request for the assistant.
struct Nudge {
    QString text; // trimmed, never empty
    std::optional<QString> utterance;
    friend bool operator==(const Nudge&, const Nudge&) = default;
};
