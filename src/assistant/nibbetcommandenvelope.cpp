// SPDX-License-Identifier: MIT
#include "assistant/nibbetcommandenvelope.h"

#include "assistant/nibbetjsonreader.h"
#include "assistant/nibbetwire.h"

NibbetCommandEnvelope NibbetCommandEnvelope::forRequest(const NibbetAssistantRequest& request,
                                                        const QString& action, NibbetRiskLevel risk,
                                                        const QString& requiredCapability,
                                                        const NibbetJSONValue::Object& arguments,
                                                        const QDateTime& now) {
    return NibbetCommandEnvelope{
        1,
        QUuid::createUuid(),
        NibbetWire::uuidText(QUuid::createUuid()),
        request.userId,
        request.deviceId,
        request.userId,
        request.deviceId,
        std::nullopt,
        action,
        risk,
        requiredCapability,
        arguments,
        now.addSecs(300),
        now,
        std::nullopt,
    };
}

NibbetCommandEnvelope
NibbetCommandEnvelope::addingArguments(const NibbetJSONValue::Object& extra) const {
    NibbetCommandEnvelope copy = *this;
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        copy.arguments.insert(it.key(), it.value());
    return copy;
}

QJsonObject NibbetCommandEnvelope::toJson() const {
    QJsonObject o{
        {QLatin1String("schemaVersion"), schemaVersion},
        {QLatin1String("commandId"), NibbetWire::uuidText(commandId)},
        {QLatin1String("idempotencyKey"), idempotencyKey},
        {QLatin1String("actorUserId"), NibbetWire::uuidText(actorUserId)},
        {QLatin1String("actorDeviceId"), NibbetWire::uuidText(actorDeviceId)},
        {QLatin1String("targetUserId"), NibbetWire::uuidText(targetUserId)},
        {QLatin1String("action"), action},
        {QLatin1String("risk"), NibbetRiskLevels::rawValue(risk)},
        {QLatin1String("requiredCapability"), requiredCapability},
        {QLatin1String("arguments"), NibbetJSONValue::objectToJson(arguments)},
        {QLatin1String("expiresAt"), NibbetWire::dateText(expiresAt)},
        {QLatin1String("createdAt"), NibbetWire::dateText(createdAt)},
    };
    if (targetDeviceId)
        o.insert(QLatin1String("targetDeviceId"), NibbetWire::uuidText(*targetDeviceId));
    if (conversationId)
        o.insert(QLatin1String("conversationId"), NibbetWire::uuidText(*conversationId));
    if (actorSignature)
        o.insert(QLatin1String("actorSignature"), *actorSignature);
    return o;
}

std::optional<NibbetCommandEnvelope> NibbetCommandEnvelope::fromJson(const QJsonValue& json,
                                                                     QString* error) {
    NibbetJsonReader r(json);
    NibbetCommandEnvelope e{
        r.integer(QLatin1String("schemaVersion")),
        r.uuid(QLatin1String("commandId")),
        r.string(QLatin1String("idempotencyKey")),
        r.uuid(QLatin1String("actorUserId")),
        r.uuid(QLatin1String("actorDeviceId")),
        r.uuid(QLatin1String("targetUserId")),
        r.optionalUuid(QLatin1String("targetDeviceId")),
        r.optionalUuid(QLatin1String("conversationId")),
        r.string(QLatin1String("action")),
        r.enumeration(QLatin1String("risk"), NibbetRiskLevels::fromRawValue),
        r.string(QLatin1String("requiredCapability")),
        r.object(QLatin1String("arguments")),
        r.date(QLatin1String("expiresAt")),
        r.date(QLatin1String("createdAt")),
        r.optionalString(QLatin1String("actorSignature")),
    };
    if (!r.ok()) {
        if (error)
            *error = r.error();
        return std::nullopt;
    }
    return e;
}

size_t qHash(const NibbetCommandEnvelope& e, size_t seed) {
    seed = qHashMulti(seed, e.schemaVersion, e.commandId, e.idempotencyKey, e.actorUserId,
                      e.actorDeviceId, e.targetUserId, e.targetDeviceId.value_or(QUuid()),
                      e.targetDeviceId.has_value(), e.conversationId.value_or(QUuid()),
                      e.conversationId.has_value(), e.action, static_cast<int>(e.risk),
                      e.requiredCapability);
    return qHashMulti(qHash(e.arguments, seed), e.expiresAt, e.createdAt,
                      e.actorSignature.value_or(QString()), e.actorSignature.has_value());
}
