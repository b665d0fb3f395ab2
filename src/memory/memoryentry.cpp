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
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    return QDateTime(date, time, QTimeZone::UTC);
#else
    // Qt 6.4 has no QTimeZone::UTC; 6.5 replaced this form with it.
    return QDateTime(date, time, Qt::UTC);
#endif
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

// The string-valued keys of one line, as far as they are there.
struct Fields {
    std::optional<QString> id, ts, kind, content, app;
    bool appIsValid = true; // "app" is a string, null or missing
};

void assign(Fields& fields, QByteArrayView key, std::optional<QString> value, bool isNull) {
    if (key == "id")
        fields.id = value;
    else if (key == "ts")
        fields.ts = value;
    else if (key == "kind")
        fields.kind = value;
    else if (key == "content")
        fields.content = value;
    else if (key == "app") {
        fields.app = value;
        fields.appIsValid = value || isNull;
    }
}

// The lines this app writes: one flat object whose values are strings without escapes, or
// null. Anything else answers nothing and goes to the general reader. Loading a full file
// through the general reader alone costs several times more.
std::optional<Fields> readFlatObject(QByteArrayView line) {
    qsizetype pos = 0;
    const qsizetype size = line.size();
    const auto skipSpace = [&] {
        while (pos < size && (line[pos] == ' ' || line[pos] == '\t' || line[pos] == '\r'))
            ++pos;
    };
    const auto plainString = [&]() -> std::optional<QByteArrayView> {
        if (pos >= size || line[pos] != '"')
            return std::nullopt;
        const qsizetype from = ++pos;
        while (pos < size && line[pos] != '"') {
            const auto byte = static_cast<unsigned char>(line[pos]);
            if (byte == '\\' || byte < 0x20)
                return std::nullopt;
            ++pos;
        }
        if (pos >= size)
            return std::nullopt;
        return line.sliced(from, pos++ - from);
    };

    Fields fields;
    skipSpace();
    if (pos >= size || line[pos++] != '{')
        return std::nullopt;
    skipSpace();
    if (pos < size && line[pos] == '}') {
        ++pos;
    } else {
        for (;;) {
            skipSpace();
            const auto key = plainString();
            skipSpace();
            if (!key || pos >= size || line[pos++] != ':')
                return std::nullopt;
            skipSpace();
            if (line.sliced(pos).startsWith("null")) {
                pos += 4;
                assign(fields, *key, std::nullopt, true);
            } else {
                const auto value = plainString();
                if (!value)
                    return std::nullopt;
                assign(fields, *key, QString::fromUtf8(*value), false);
            }
            skipSpace();
            if (pos >= size)
                return std::nullopt;
            const char next = line[pos++];
            if (next == '}')
                break;
            if (next != ',')
                return std::nullopt;
        }
    }
    skipSpace();
    if (pos != size)
        return std::nullopt;
    return fields;
}

std::optional<Fields> readAnyObject(QByteArrayView line) {
    const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    Fields fields;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QByteArray key = it.key().toUtf8();
        const QJsonValue value = it.value();
        if (value.isString())
            assign(fields, key, value.toString(), false);
        else
            assign(fields, key, std::nullopt, value.isNull());
    }
    return fields;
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
    std::optional<Fields> fields = readFlatObject(line);
    if (!fields)
        fields = readAnyObject(line);
    if (!fields || !fields->id || !fields->ts || !fields->kind || !fields->content ||
        !fields->appIsValid)
        return std::nullopt;
    if (!isCanonicalUuid(*fields->id))
        return std::nullopt;
    const std::optional<QDateTime> time = parseInternetTime(*fields->ts);
    if (!time)
        return std::nullopt;
    return MemoryEntry{QUuid::fromString(*fields->id), *time, *fields->kind, fields->app,
                       *fields->content};
}
