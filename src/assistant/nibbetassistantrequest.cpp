// SPDX-License-Identifier: MIT
#include "assistant/nibbetassistantrequest.h"

#include "assistant/nibbetjsonreader.h"
#include "assistant/nibbetwire.h"

QJsonObject NibbetAssistantRequest::toJson() const {
    return QJsonObject{
        {QLatin1String("schemaVersion"), schemaVersion},
        {QLatin1String("requestId"), NibbetWire::uuidText(requestId)},
        {QLatin1String("userId"), NibbetWire::uuidText(userId)},
        {QLatin1String("deviceId"), NibbetWire::uuidText(deviceId)},
        {QLatin1String("text"), text},
        {QLatin1String("context"), NibbetJSONValue::objectToJson(context)},
        {QLatin1String("createdAt"), NibbetWire::dateText(createdAt)},
    };
}

std::optional<NibbetAssistantRequest> NibbetAssistantRequest::fromJson(const QJsonValue& json,
                                                                       QString* error) {
    NibbetJsonReader r(json);
    NibbetAssistantRequest q{
        r.integer(QLatin1String("schemaVersion")), r.uuid(QLatin1String("requestId")),
        r.uuid(QLatin1String("userId")),           r.uuid(QLatin1String("deviceId")),
        r.string(QLatin1String("text")),           r.object(QLatin1String("context")),
        r.date(QLatin1String("createdAt")),
    };
    if (!r.ok()) {
        if (error)
            *error = r.error();
        return std::nullopt;
    }
    return q;
}

size_t qHash(const NibbetAssistantRequest& q, size_t seed) {
    return qHashMulti(qHash(q.context, seed), q.schemaVersion, q.requestId, q.userId, q.deviceId,
                      q.text, q.createdAt);
}
