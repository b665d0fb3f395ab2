// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// The text forms of UUIDs and dates in the command records.
namespace NibbetWire {
// Canonical 36-character hyphenated form in upper-case hexadecimal.
QString uuidText(const QUuid& uuid);
// The canonical form in either case; braces or any other shape are refused.
std::optional<QUuid> parseUuid(const QString& text);
// ISO 8601 in UTC with milliseconds, "2026-03-02T09:00:00.000Z".
QString dateText(const QDateTime& date);
// ISO 8601 with a zone designator ("Z" or an offset); a date without one is refused, since
// its instant would depend on the reader's time zone. The instant must lie in the years
// 1 to 9999 in UTC, so that every date read can be written back.
std::optional<QDateTime> parseDate(const QString& text);
} // namespace NibbetWire
