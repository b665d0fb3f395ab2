// SPDX-License-Identifier: MIT
#pragma once

#include "assistant/nibbetjsonvalue.h"

#include <QDateTime>
#include <QJsonObject>
#include <QStringList>
#include <QUuid>

#include <optional>

// Reads the keys of one record's JSON object. The first failure is kept and every later
// read answers a default, so a decoder reads all its keys and then builds the record only
// when ok(): no record is ever made from part of its keys.
class NibbetJsonReader {
public:
    explicit NibbetJsonReader(const QJsonValue& json);

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    void fail(const QString& description);

    // Required keys: a missing key, null or a value of the wrong type fails.
    QString string(QLatin1String key);
    bool boolean(QLatin1String key);
    int integer(QLatin1String key);
    QUuid uuid(QLatin1String key);
    QDateTime date(QLatin1String key);
    QStringList stringList(QLatin1String key);
    NibbetJSONValue::Object object(QLatin1String key);
    QJsonValue value(QLatin1String key);
    template <typename E>
    E enumeration(QLatin1String key, std::optional<E> (*fromRaw)(const QString&)) {
        const QString raw = string(key);
        if (!ok())
            return E{};
        const std::optional<E> read = fromRaw(raw);
        if (!read) {
            fail(QStringLiteral("Invalid raw value \"%1\" for key \"%2\".").arg(raw, key));
            return E{};
        }
        return *read;
    }

    // Optional keys: missing and null are both absent; a present value of the wrong type fails.
    bool has(QLatin1String key) const;
    std::optional<QString> optionalString(QLatin1String key);
    std::optional<QUuid> optionalUuid(QLatin1String key);
    template <typename E>
    std::optional<E> optionalEnumeration(QLatin1String key,
                                         std::optional<E> (*fromRaw)(const QString&)) {
        if (!has(key))
            return std::nullopt;
        return enumeration(key, fromRaw);
    }

private:
    QJsonObject m_object;
    QString m_error;
};
