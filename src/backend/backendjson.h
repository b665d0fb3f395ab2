// SPDX-License-Identifier: MIT
#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// Reading the backend's answers the way their records are declared: a missing or null
// optional member is none, a member of another type fails the whole answer.
namespace BackendJson {
// False when `key` holds something other than text, null or nothing; else `into` holds the
// text, if any.
bool readOptionalText(const QJsonObject& object, const QString& key, std::optional<QString>& into);
} // namespace BackendJson
