// SPDX-License-Identifier: MIT
#pragma once

// Builders for browser session files, as the browsers write them.

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QtEndian>

#include <lz4.h>

namespace fixtures {

inline QByteArray int32s(std::initializer_list<qint32> values) {
    QByteArray out;
    for (qint32 v : values) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    }
    return out;
}

// A Chromium SNSS file, one command at a time.
class Snss {
public:
    explicit Snss(qint32 version = 1) { data = QByteArray("SNSS") + int32s({version}); }

    Snss& command(quint8 id, const QByteArray& payload) {
        char size[2];
        qToLittleEndian(quint16(payload.size() + 1), size);
        data.append(size, 2).append(char(id)).append(payload);
        return *this;
    }
    Snss& tabWindow(qint32 window, qint32 tab) { return command(0, int32s({window, tab})); }
    Snss& tabIndex(qint32 tab, qint32 index) { return command(2, int32s({tab, index})); }
    Snss& navigation(qint32 tab, qint32 index, const QByteArray& url, const QString& title) {
        QByteArray body = int32s({tab, index}) + pickled(url, 1);
        QByteArray utf16(reinterpret_cast<const char*>(title.utf16()), title.size() * 2);
        body += pickled(utf16, 2) + int32s({0}); // then page state etc.: left short
        return command(6, int32s({qint32(body.size())}) + body);
    }
    Snss& selectedNavigation(qint32 tab, qint32 index) { return command(7, int32s({tab, index})); }
    Snss& selectedTab(qint32 window, qint32 index) { return command(8, int32s({window, index})); }
    Snss& tabClosed(qint32 tab) { return command(16, int32s({tab, 0, 0, 0})); }
    Snss& windowClosed(qint32 window) { return command(17, int32s({window, 0, 0, 0})); }
    Snss& activeWindow(qint32 window) { return command(20, int32s({window})); }

    static QByteArray pickled(const QByteArray& bytes, int unit) {
        QByteArray out = int32s({qint32(bytes.size() / unit)}) + bytes;
        while (out.size() % 4)
            out.append('\0');
        return out;
    }

    QByteArray data;
};

// A Firefox mozLz40 file around `json`.
inline QByteArray mozLz4(const QByteArray& json) {
    QByteArray block(LZ4_compressBound(int(json.size())), Qt::Uninitialized);
    const int n =
        LZ4_compress_default(json.constData(), block.data(), int(json.size()), int(block.size()));
    char size[4];
    qToLittleEndian(quint32(json.size()), size);
    return QByteArray("mozLz40\0", 8) + QByteArray(size, 4) + block.left(n);
}

// A Firefox tab whose current entry (of one) has this address and title.
inline QJsonObject firefoxTab(const QString& url, const QString& title) {
    return QJsonObject{
        {QStringLiteral("entries"),
         QJsonArray{QJsonObject{{QStringLiteral("url"), url}, {QStringLiteral("title"), title}}}},
        {QStringLiteral("index"), 1}};
}

// A session of windows (each a list of tabs, the `selected` one 1-based).
inline QByteArray firefoxSession(const QList<QPair<QJsonArray, int>>& windows, int selectedWindow) {
    QJsonArray list;
    for (const auto& [tabs, selected] : windows)
        list.append(
            QJsonObject{{QStringLiteral("tabs"), tabs}, {QStringLiteral("selected"), selected}});
    return QJsonDocument(QJsonObject{{QStringLiteral("windows"), list},
                                     {QStringLiteral("selectedWindow"), selectedWindow}})
        .toJson(QJsonDocument::Compact);
}

inline bool writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

} // namespace fixtures
