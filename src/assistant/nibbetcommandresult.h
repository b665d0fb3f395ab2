// SPDX-License-Identifier: MIT
#pragma once

#include "assistant/nibbetcommandstatus.h"
#include "assistant/nibbetjsonvalue.h"

#include <QDateTime>
#include <QJsonObject>
#include <QUuid>

#include <optional>

// What running one envelope produced. JSON keys are snake case.
struct NibbetCommandResult {
    int schemaVersion = 1;
    QUuid commandId;
    NibbetCommandStatus status = NibbetCommandStatus::failed;
    NibbetJSONValue::Object output;
    std::optional<QString> errorMessage;
    QDateTime completedAt;

    QJsonObject toJson() const;
    // A missing "schema_version" reads as 1 and a missing "output" as an empty map.
    static std::optional<NibbetCommandResult> fromJson(const QJsonValue& json,
                                                       QString* error = nullptr);
    friend bool operator==(const NibbetCommandResult&, const NibbetCommandResult&) = default;
};

size_t qHash(const NibbetCommandResult& result, size_t seed = 0);
