// SPDX-License-Identifier: MIT
#pragma once

#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <variant>

// One JSON value: command arguments, command outputs and animation event payloads.
// Numbers are doubles (no separate integer case); a boolean is never a number.
class NibbetJSONValue {
public:
    enum class Kind { string, number, boolean, object, array, null };
    using Object = QMap<QString, NibbetJSONValue>;
    using Array = QList<NibbetJSONValue>;

    NibbetJSONValue() = default;
    static NibbetJSONValue string(const QString& text);
    static NibbetJSONValue number(double value);
    static NibbetJSONValue boolean(bool value);
    static NibbetJSONValue object(const Object& members);
    static NibbetJSONValue array(const Array& elements);
    static NibbetJSONValue null();

    Kind kind() const;
    // The payload when the value is of that kind, else none.
    std::optional<QString> stringValue() const;
    std::optional<double> numberValue() const;
    std::optional<bool> boolValue() const;
    std::optional<Object> objectValue() const;
    std::optional<Array> arrayValue() const;

    QJsonValue toJson() const;
    // Fails with "Unsupported JSON value" for anything that is not one of the six kinds.
    static std::optional<NibbetJSONValue> fromJson(const QJsonValue& json,
                                                   QString* error = nullptr);

    static QJsonObject objectToJson(const Object& members);

    // Same kind and equal payloads; numbers compare as doubles, so NaN equals nothing.
    // Defaulted in the source file: Qt 6.8's QMap asks whether its values compare, and an
    // inline default would make that question depend on itself.
    friend bool operator==(const NibbetJSONValue&, const NibbetJSONValue&);

private:
    std::variant<QString, double, bool, Object, Array, std::monostate> m_value = std::monostate{};
};

size_t qHash(const NibbetJSONValue& value, size_t seed = 0);
// Qt 6.8 hashes every QMap whose keys and values hash.
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
size_t qHash(const NibbetJSONValue::Object& members, size_t seed = 0);
#endif
