// SPDX-License-Identifier: MIT
#include "assistant/nibbetcommandresult.h"

#include "assistant/nibbetjsonreader.h"
#include "assistant/nibbetwire.h"

QJsonObject NibbetCommandResult::toJson() const {
    QJsonObject o{
        {QLatin1String("schema_version"), schemaVersion},
        {QLatin1String("command_id"), NibbetWire::uuidText(commandId)},
        {QLatin1String("status"), NibbetCommandStatuses::rawValue(status)},
        {QLatin1String("output"), NibbetJSONValue::objectToJson(output)},
        {QLatin1String("completed_at"), NibbetWire::dateText(completedAt)},
    };
    if (errorMessage)
        o.insert(QLatin1String("error_message"), *errorMessage);
    return o;
}

std::optional<NibbetCommandResult> NibbetCommandResult::fromJson(const QJsonValue& json,
                                                                 QString* error) {
    NibbetJsonReader r(json);
    NibbetCommandResult result;
    if (r.has(QLatin1String("schema_version")))
        result.schemaVersion = r.integer(QLatin1String("schema_version"));
    result.commandId = r.uuid(QLatin1String("command_id"));
    result.status = r.enumeration(QLatin1String("status"), NibbetCommandStatuses::fromRawValue);
    if (r.has(QLatin1String("output")))
        result.output = r.object(QLatin1String("output"));
    result.errorMessage = r.optionalString(QLatin1String("error_message"));
    result.completedAt = r.date(QLatin1String("completed_at"));
    if (!r.ok()) {
        if (error)
            *error = r.error();
        return std::nullopt;
    }
    return result;
}

size_t qHash(const NibbetCommandResult& result, size_t seed) {
    return qHashMulti(qHash(result.output, seed), result.schemaVersion, result.commandId,
                      static_cast<int>(result.status), result.errorMessage.value_or(QString()),
                      result.errorMessage.has_value(), result.completedAt);
}
