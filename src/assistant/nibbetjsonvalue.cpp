// SPDX-License-Identifier: MIT
#include "assistant/nibbetjsonvalue.h"

#include <QJsonArray>
#include <QJsonObject>

NibbetJSONValue NibbetJSONValue::string(const QString& text) {
    NibbetJSONValue v;
    v.m_value = text;
    return v;
}

NibbetJSONValue NibbetJSONValue::number(double value) {
    NibbetJSONValue v;
    v.m_value = value;
    return v;
}

NibbetJSONValue NibbetJSONValue::boolean(bool value) {
    NibbetJSONValue v;
    v.m_value = value;
    return v;
}

NibbetJSONValue NibbetJSONValue::object(const Object& members) {
    NibbetJSONValue v;
    v.m_value = members;
    return v;
}

NibbetJSONValue NibbetJSONValue::array(const Array& elements) {
    NibbetJSONValue v;
    v.m_value = elements;
    return v;
}

NibbetJSONValue NibbetJSONValue::null() {
    return NibbetJSONValue();
}

NibbetJSONValue::Kind NibbetJSONValue::kind() const {
    return static_cast<Kind>(m_value.index());
}

std::optional<QString> NibbetJSONValue::stringValue() const {
    if (const auto* p = std::get_if<QString>(&m_value))
        return *p;
    return std::nullopt;
}

std::optional<double> NibbetJSONValue::numberValue() const {
    if (const auto* p = std::get_if<double>(&m_value))
        return *p;
    return std::nullopt;
}

std::optional<bool> NibbetJSONValue::boolValue() const {
    if (const auto* p = std::get_if<bool>(&m_value))
        return *p;
    return std::nullopt;
}

std::optional<NibbetJSONValue::Object> NibbetJSONValue::objectValue() const {
    if (const auto* p = std::get_if<Object>(&m_value))
        return *p;
    return std::nullopt;
}

std::optional<NibbetJSONValue::Array> NibbetJSONValue::arrayValue() const {
    if (const auto* p = std::get_if<Array>(&m_value))
        return *p;
    return std::nullopt;
}

QJsonValue NibbetJSONValue::toJson() const {
    switch (kind()) {
    case Kind::string:
        return QJsonValue(std::get<QString>(m_value));
    case Kind::number:
        return QJsonValue(std::get<double>(m_value));
    case Kind::boolean:
        return QJsonValue(std::get<bool>(m_value));
    case Kind::object:
        return objectToJson(std::get<Object>(m_value));
    case Kind::array: {
        QJsonArray out;
        for (const NibbetJSONValue& element : std::get<Array>(m_value))
            out.append(element.toJson());
        return out;
    }
    case Kind::null:
        break;
    }
    return QJsonValue(QJsonValue::Null);
}

QJsonObject NibbetJSONValue::objectToJson(const Object& members) {
    QJsonObject out;
    for (auto it = members.cbegin(); it != members.cend(); ++it)
        out.insert(it.key(), it.value().toJson());
    return out;
}

std::optional<NibbetJSONValue> NibbetJSONValue::fromJson(const QJsonValue& json, QString* error) {
    // The kinds are tried in this order, so true never reads as a number and 1 never as true.
    if (json.isNull())
        return null();
    if (json.isBool())
        return boolean(json.toBool());
    if (json.isDouble())
        return number(json.toDouble());
    if (json.isString())
        return string(json.toString());
    if (json.isArray()) {
        Array elements;
        const QJsonArray array = json.toArray();
        elements.reserve(array.size());
        for (const QJsonValue& element : array) {
            auto read = fromJson(element, error);
            if (!read)
                return std::nullopt;
            elements.append(*read);
        }
        return NibbetJSONValue::array(elements);
    }
    if (json.isObject()) {
        Object members;
        const QJsonObject object = json.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            auto read = fromJson(it.value(), error);
            if (!read)
                return std::nullopt;
            members.insert(it.key(), *read);
        }
        return NibbetJSONValue::object(members);
    }
    if (error)
        *error = QStringLiteral("Unsupported JSON value");
    return std::nullopt;
}

bool operator==(const NibbetJSONValue&, const NibbetJSONValue&) = default;

size_t qHash(const NibbetJSONValue& value, size_t seed) {
    seed = qHash(static_cast<int>(value.kind()), seed);
    switch (value.kind()) {
    case NibbetJSONValue::Kind::string:
        return qHash(*value.stringValue(), seed);
    case NibbetJSONValue::Kind::number: {
        const double number = *value.numberValue();
        // 0.0 and -0.0 are equal, so they must hash alike.
        return qHash(number == 0 ? 0.0 : number, seed);
    }
    case NibbetJSONValue::Kind::boolean:
        return qHash(*value.boolValue(), seed);
    case NibbetJSONValue::Kind::object:
        return qHash(*value.objectValue(), seed);
    case NibbetJSONValue::Kind::array: {
        const NibbetJSONValue::Array elements = *value.arrayValue();
        for (const NibbetJSONValue& element : elements)
            seed = qHash(element, seed);
        return seed;
    }
    case NibbetJSONValue::Kind::null:
        break;
    }
    return seed;
}

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
size_t qHash(const NibbetJSONValue::Object& members, size_t seed) {
    for (auto it = members.cbegin(); it != members.cend(); ++it)
        seed = qHash(it.value(), qHash(it.key(), seed));
    return seed;
}
#endif
