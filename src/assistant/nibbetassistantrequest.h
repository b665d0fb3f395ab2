// SPDX-License-Identifier: MIT
#pragma once

#include "assistant/nibbetjsonvalue.h"

#include <QDateTime>
#include <QJsonObject>
#include <QUuid>

#include <optional>

// One typed request to a planner. JSON keys are the field names, all required.
struct NibbetAssistantRequest {
    int schemaVersion = 1;
    QUuid requestId;
    QUuid userId;
    QUuid deviceId;
    QString text;
    NibbetJSONValue::Object context;
    QDateTime createdAt;

    QJsonObject toJson() const;
    static std::optional<NibbetAssistantRequest> fromJson(const QJsonValue& json,
                                                          QString* error = nullptr);
    friend bool operator==(const NibbetAssistantRequest&, const NibbetAssistantRequest&) = default;
};

size_t qHash(const NibbetAssistantRequest& request, size_t seed = 0);
