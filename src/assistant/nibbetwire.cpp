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
    // An offset can carry the instant outside the years 1 to 9999, which have no text form:
    // such a date could be read but never written back.
    const QDateTime utc = date.toUTC();
    if (utc.date().year() < 1 || utc.date().year() > 9999)
        return std::nullopt;
    return utc;
}
