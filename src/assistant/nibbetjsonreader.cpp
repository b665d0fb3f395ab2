// SPDX-License-Identifier: MIT
#include "assistant/nibbetjsonreader.h"

#include "assistant/nibbetwire.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

NibbetJsonReader::NibbetJsonReader(const QJsonValue& json) {
    if (json.isObject())
        m_object = json.toObject();
    else
        fail(QStringLiteral("Expected to decode a dictionary."));
}

void NibbetJsonReader::fail(const QString& description) {
    if (ok())
        m_error = description;
}

bool NibbetJsonReader::has(QLatin1String key) const {
    const QJsonValue v = m_object.value(key);
    return !v.isUndefined() && !v.isNull();
}

QJsonValue NibbetJsonReader::value(QLatin1String key) {
    if (!ok())
        return {};
    const QJsonValue v = m_object.value(key);
    if (v.isUndefined() || v.isNull()) {
        fail(QStringLiteral("No value associated with key \"%1\".").arg(key));
        return {};
    }
    return v;
}

QString NibbetJsonReader::string(QLatin1String key) {
    const QJsonValue v = value(key);
    if (!ok())
        return {};
    if (!v.isString()) {
        fail(QStringLiteral("Expected a string for key \"%1\".").arg(key));
        return {};
    }
    return v.toString();
}

bool NibbetJsonReader::boolean(QLatin1String key) {
    const QJsonValue v = value(key);
    if (!ok())
        return false;
    if (!v.isBool()) {
        fail(QStringLiteral("Expected a boolean for key \"%1\".").arg(key));
        return false;
    }
    return v.toBool();
}

int NibbetJsonReader::integer(QLatin1String key) {
    const QJsonValue v = value(key);
    if (!ok())
        return 0;
    const double d = v.toDouble();
    if (!v.isDouble() || std::trunc(d) != d || d < std::numeric_limits<int>::min() ||
        d > std::numeric_limits<int>::max()) {
        fail(QStringLiteral("Expected an integer for key \"%1\".").arg(key));
        return 0;
    }
    return static_cast<int>(d);
}

QUuid NibbetJsonReader::uuid(QLatin1String key) {
    const QString text = string(key);
    if (!ok())
        return {};
    const std::optional<QUuid> read = NibbetWire::parseUuid(text);
    if (!read) {
        fail(QStringLiteral("Attempted to decode UUID from invalid UUID string for key \"%1\".")
                 .arg(key));
        return {};
    }
    return *read;
}

QDateTime NibbetJsonReader::date(QLatin1String key) {
    const QString text = string(key);
    if (!ok())
        return {};
    const std::optional<QDateTime> read = NibbetWire::parseDate(text);
    if (!read) {
        fail(QStringLiteral("Expected an ISO 8601 date for key \"%1\".").arg(key));
        return {};
    }
    return *read;
}

QStringList NibbetJsonReader::stringList(QLatin1String key) {
    const QJsonValue v = value(key);
    if (!ok())
        return {};
    if (!v.isArray()) {
        fail(QStringLiteral("Expected an array for key \"%1\".").arg(key));
        return {};
    }
    QStringList out;
    for (const QJsonValue& element : v.toArray()) {
        if (!element.isString()) {
            fail(QStringLiteral("Expected strings in the array for key \"%1\".").arg(key));
            return {};
        }
        out.append(element.toString());
    }
    return out;
}

NibbetJSONValue::Object NibbetJsonReader::object(QLatin1String key) {
    const QJsonValue v = value(key);
    if (!ok())
        return {};
    if (!v.isObject()) {
        fail(QStringLiteral("Expected a dictionary for key \"%1\".").arg(key));
        return {};
    }
    QString error;
    const std::optional<NibbetJSONValue> read = NibbetJSONValue::fromJson(v, &error);
    if (!read) {
        fail(error);
        return {};
    }
    return *read->objectValue();
}

std::optional<QString> NibbetJsonReader::optionalString(QLatin1String key) {
    if (!has(key))
        return std::nullopt;
    return string(key);
}

std::optional<QUuid> NibbetJsonReader::optionalUuid(QLatin1String key) {
    if (!has(key))
        return std::nullopt;
    return uuid(key);
}
