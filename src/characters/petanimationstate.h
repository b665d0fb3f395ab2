// SPDX-License-Identifier: MIT
#pragma once

#include <QHashFunctions>
#include <QString>

// The name of an animation state: an atlas row ("idle", "waving", ...), a mood name, or "pat".
struct PetAnimationState {
    PetAnimationState() = default;
    explicit PetAnimationState(const QString& raw)
        : rawValue(raw) {}

    QString rawValue;

    friend bool operator==(const PetAnimationState&, const PetAnimationState&) = default;
};

inline size_t qHash(const PetAnimationState& state, size_t seed = 0) {
    return qHash(state.rawValue, seed);
}
