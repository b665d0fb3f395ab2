// SPDX-License-Identifier: MIT
#pragma once

#include "assistant/nibbetassistantrequest.h"
#include "assistant/nibbetjsonvalue.h"
#include "assistant/nibbetrisklevel.h"

#include <QDateTime>
#include <QJsonObject>
#include <QUuid>

#include <optional>

// One command to run one action. JSON keys are the field names (lower camel case); the
// optional fields are left out when absent.
struct NibbetCommandEnvelope {
    int schemaVersion = 1;
    QUuid commandId;
    QString idempotencyKey;
    QUuid actorUserId;
    QUuid actorDeviceId;
    QUuid targetUserId;
    std::optional<QUuid> targetDeviceId;
    std::optional<QUuid> conversationId;
    QString action;
    NibbetRiskLevel risk = NibbetRiskLevel::low;
    QString requiredCapability;
    NibbetJSONValue::Object arguments;
    QDateTime expiresAt;
    QDateTime createdAt;
    std::optional<QString> actorSignature;

    // A new local command for the one who made `request` on this device: fresh ids, created
    // `now` and valid for 300 seconds, no conversation and no signature.
    static NibbetCommandEnvelope forRequest(const NibbetAssistantRequest& request,
                                            const QString& action, NibbetRiskLevel risk,
                                            const QString& requiredCapability,
                                            const NibbetJSONValue::Object& arguments,
                                            const QDateTime& now);

    // A copy whose arguments also hold every entry of `extra`; on a clash `extra` wins.
    NibbetCommandEnvelope addingArguments(const NibbetJSONValue::Object& extra) const;

    QJsonObject toJson() const;
    static std::optional<NibbetCommandEnvelope> fromJson(const QJsonValue& json,
                                                         QString* error = nullptr);
    friend bool operator==(const NibbetCommandEnvelope&, const NibbetCommandEnvelope&) = default;
};

size_t qHash(const NibbetCommandEnvelope& envelope, size_t seed = 0);
