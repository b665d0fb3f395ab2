// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class RandomSource;

// The pet's mood. The order of the cases is the index of every table about moods.
enum class Mood {
    coding,
    thinking,
    meeting,
    communicating,
    browsing,
    creating,
    vibing,
    idle,
    neutral
};

namespace Moods {
inline constexpr std::array<Mood, 9> allCases = {
    Mood::coding,   Mood::thinking, Mood::meeting, Mood::communicating, Mood::browsing,
    Mood::creating, Mood::vibing,   Mood::idle,    Mood::neutral};

QString rawValue(Mood mood);
// Exactly the nine lower-case raw values; anything else is none.
std::optional<Mood> fromRawValue(const QString& raw);
QString label(Mood mood);
QString emoji(Mood mood);
QColor accent(Mood mood);
QStringList captions(Mood mood);
// A caption drawn uniformly from the mood's pool (its label if the pool were empty).
QString randomCaption(Mood mood, RandomSource& random);
// The application rule: the first keyword list that matches the lower-cased id or name.
Mood from(const std::optional<QString>& appId, const std::optional<QString>& appName);
} // namespace Moods
