// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// One memory: one line of the memory file.
struct MemoryEntry {
    QUuid id;
    QDateTime ts;
    QString kind;
    std::optional<QString> app; // absent for memories not tied to an application
    QString content;

    bool operator==(const MemoryEntry&) const = default;

    // Compact JSON with the keys id, ts, kind, app (only when present), content in this
    // order, followed by one line feed.
    QByteArray encode() const;
    // One line without its line feed; nothing when it is not a valid memory.
    static std::optional<MemoryEntry> decode(QByteArrayView line);
};
