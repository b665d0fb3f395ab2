// SPDX-License-Identifier: MIT
#include "memory/memoryentry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

namespace {

void appendJsonString(QByteArray& out, const QString& text) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20) {
                out += "\\u00";
                out += hex[byte >> 4];
                out += hex[byte & 0xf];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// "2025-05-07T09:12:33Z" and nothing else; parsed by hand because loading thousands of
// lines through a format string is slow.
std::optional<QDateTime> parseInternetTime(const QString& text) {
    if (text.size() != 20 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' ||
        text[13] != u':' || text[16] != u':' || text[19] != u'Z')
        return std::nullopt;
    const auto number = [&](int from, int length, bool& ok) {
        int value = 0;
        for (int i = from; i < from + length; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                ok = false;
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    bool ok = true;
    const QDate date(number(0, 4, ok), number(5, 2, ok), number(8, 2, ok));
    const QTime time(number(11, 2, ok), number(14, 2, ok), number(17, 2, ok));
    if (!ok || !date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, QTimeZone::utc());
}

bool isCanonicalUuid(const QString& text) {
    if (text.size() != 36)
        return false;
    for (int i = 0; i < 36; ++i) {
        const char16_t c = text[i].unicode();
        const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hexDigit =
            (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (hyphenPlace ? c != u'-' : !hexDigit)
            return false;
    }
    return true;
}

} // namespace

QByteArray MemoryEntry::encode() const {
    QByteArray out;
    out.reserve(96 + content.size() * 2);
    out += "{\"id\":\"";
    out += id.toByteArray(QUuid::WithoutBraces).toUpper();
    out += "\",\"ts\":\"";
    out += ts.toUTC().toString(Qt::ISODate).toLatin1();
    out += "\",\"kind\":";
    appendJsonString(out, kind);
    if (app) {
        out += ",\"app\":";
        appendJsonString(out, *app);
    }
    out += ",\"content\":";
    appendJsonString(out, content);
    out += "}\n";
    return out;
}

std::optional<MemoryEntry> MemoryEntry::decode(QByteArrayView line) {
    const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue id = object.value(QLatin1String("id"));
    const QJsonValue ts = object.value(QLatin1String("ts"));
    const QJsonValue kind = object.value(QLatin1String("kind"));
    const QJsonValue app = object.value(QLatin1String("app"));
    const QJsonValue content = object.value(QLatin1String("content"));
    if (!id.isString() || !ts.isString() || !kind.isString() || !content.isString())
        return std::nullopt;
    if (!(app.isString() || app.isNull() || app.isUndefined()))
        return std::nullopt;
    const QString idText = id.toString();
    if (!isCanonicalUuid(idText))
        return std::nullopt;
    const std::optional<QDateTime> time = parseInternetTime(ts.toString());
    if (!time)
        return std::nullopt;
    MemoryEntry entry;
    entry.id = QUuid::fromString(idText);
    entry.ts = *time;
    entry.kind = kind.toString();
    if (app.isString())
        entry.app = app.toString();
    entry.content = content.toString();
    return entry;
}
