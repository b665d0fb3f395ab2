// SPDX-License-Identifier: MIT
#pragma once

#include "assistant/nibbetrisklevel.h"

#include <QJsonObject>
#include <QStringList>

#include <optional>

// What the runner knows about one local action. JSON keys are the field names, all required.
struct NibbetActionDescriptor {
    QString name;
    int schemaVersion = 1;
    NibbetRiskLevel risk = NibbetRiskLevel::low;
    QStringList requiredLocalPermissions;
    bool requiresUserConfirmation = true;
    bool supportsDryRun = true;
    bool idempotencyKeyRequired = true;

    QJsonObject toJson() const;
    static std::optional<NibbetActionDescriptor> fromJson(const QJsonValue& json,
                                                          QString* error = nullptr);
    friend bool operator==(const NibbetActionDescriptor&, const NibbetActionDescriptor&) = default;
};

size_t qHash(const NibbetActionDescriptor& descriptor, size_t seed = 0);
