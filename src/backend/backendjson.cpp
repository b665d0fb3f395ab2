// SPDX-License-Identifier: MIT
#include "backend/backendjson.h"

#include <QJsonValue>

bool BackendJson::readOptionalText(const QJsonObject& object, const QString& key,
                                   std::optional<QString>& into) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    into = value.toString();
    return true;
}
