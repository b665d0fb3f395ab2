// SPDX-License-Identifier: MIT
#include "assistant/nibbetactiondescriptor.h"

#include "assistant/nibbetjsonreader.h"

#include <QJsonArray>

QJsonObject NibbetActionDescriptor::toJson() const {
    return QJsonObject{
        {QLatin1String("name"), name},
        {QLatin1String("schemaVersion"), schemaVersion},
        {QLatin1String("risk"), NibbetRiskLevels::rawValue(risk)},
        {QLatin1String("requiredLocalPermissions"),
         QJsonArray::fromStringList(requiredLocalPermissions)},
        {QLatin1String("requiresUserConfirmation"), requiresUserConfirmation},
        {QLatin1String("supportsDryRun"), supportsDryRun},
        {QLatin1String("idempotencyKeyRequired"), idempotencyKeyRequired},
    };
}

std::optional<NibbetActionDescriptor> NibbetActionDescriptor::fromJson(const QJsonValue& json,
                                                                       QString* error) {
    NibbetJsonReader r(json);
    NibbetActionDescriptor d{
        r.string(QLatin1String("name")),
        r.integer(QLatin1String("schemaVersion")),
        r.enumeration(QLatin1String("risk"), NibbetRiskLevels::fromRawValue),
        r.stringList(QLatin1String("requiredLocalPermissions")),
        r.boolean(QLatin1String("requiresUserConfirmation")),
        r.boolean(QLatin1String("supportsDryRun")),
        r.boolean(QLatin1String("idempotencyKeyRequired")),
    };
    if (!r.ok()) {
        if (error)
            *error = r.error();
        return std::nullopt;
    }
    return d;
}

size_t qHash(const NibbetActionDescriptor& d, size_t seed) {
    return qHashMulti(seed, d.name, d.schemaVersion, static_cast<int>(d.risk),
                      d.requiredLocalPermissions, d.requiresUserConfirmation, d.supportsDryRun,
                      d.idempotencyKeyRequired);
}
