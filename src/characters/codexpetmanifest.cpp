// SPDX-License-Identifier: MIT
#include "characters/codexpetmanifest.h"

#include <QJsonDocument>
#include <QJsonObject>

std::optional<CodexPetManifest> CodexPetManifest::decode(const QByteArray& json) {
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject object = doc.object();
    const auto member = [&object](const char* key) { return object.value(QLatin1String(key)); };
    for (const char* key : {"id", "displayName", "description", "spritesheetPath"})
        if (!member(key).isString())
            return std::nullopt;
    return CodexPetManifest{member("id").toString(), member("displayName").toString(),
                            member("description").toString(), member("spritesheetPath").toString()};
}

std::optional<QString> CodexPetManifest::safeRelativeSpritesheetPath() const {
    if (spritesheetPath.isEmpty() || spritesheetPath.startsWith(QLatin1Char('/')))
        return std::nullopt;
    const auto parts = QStringView(spritesheetPath).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const auto part : parts)
        if (part == QLatin1String(".."))
            return std::nullopt;
    return spritesheetPath;
}
