// SPDX-License-Identifier: MIT
#pragma once

#include <QHashFunctions>
#include <QString>

// The kind of something that happened to the pet ("app.mood", "user.pat", ...).
struct PetEventKind {
    PetEventKind() = default;
    explicit PetEventKind(const QString& raw)
        : rawValue(raw) {}

    QString rawValue;

    friend bool operator==(const PetEventKind&, const PetEventKind&) = default;
};

inline size_t qHash(const PetEventKind& kind, size_t seed = 0) {
    return qHash(kind.rawValue, seed);
}
