// SPDX-License-Identifier: MIT
#include "assistant/nibbetwire.h"

#include <QRegularExpression>

QString NibbetWire::uuidText(const QUuid& uuid) {
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> NibbetWire::parseUuid(const QString& text) {
    static const QRegularExpression canonical(QStringLiteral(
        "\\A[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\z"));
    if (!canonical.match(text).hasMatch())
        return std::nullopt;
    return QUuid::fromString(text);
}

QString NibbetWire::dateText(const QDateTime& date) {
    return date.toUTC().toString(Qt::ISODateWithMs);
}

std::optional<QDateTime> NibbetWire::parseDate(const QString& text) {
    const QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!date.isValid() || date.timeSpec() == Qt::LocalTime)
        return std::nullopt;
    return date.toUTC();
}
