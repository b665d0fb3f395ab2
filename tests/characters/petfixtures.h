// SPDX-License-Identifier: MIT
#pragma once

// Small on-disk characters and pet packages for tests and benchmarks.

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QMap>
#include <QPainter>

namespace PetFixtures {

// Every atlas cell has its own colour, so a frame tells which cell it was cut from.
inline QColor cellColor(int column, int row) {
    return QColor(10 + column * 30, 5 + row * 25, 200);
}

inline QImage atlasSheet(QSize size = QSize(1536, 1872)) {
    QImage sheet(size, QImage::Format_ARGB32);
    sheet.fill(Qt::transparent);
    QPainter p(&sheet);
    const int cw = size.width() / 8;
    const int ch = size.height() / 9;
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 8; ++c)
            p.fillRect(c * cw, r * ch, cw, ch, cellColor(c, r));
    return sheet;
}

inline QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (qstrcmp(format, "webp") == 0)
        writer.setQuality(100); // lossless: colours survive
    writer.write(image);
    return bytes;
}

// The encoded 1536 x 1872 sheet, made once.
inline const QByteArray& validSheetPng() {
    static const QByteArray bytes = encoded(atlasSheet(), "png");
    return bytes;
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray manifestJson(const QString& id, const QString& sheetPath) {
    return QStringLiteral(R"({"id":"%1","displayName":"%1 pet","description":"a test pet",)"
                          R"("spritesheetPath":"%2"})")
        .arg(id, sheetPath)
        .toUtf8();
}

// A package folder with pet.json and, unless `sheet` is empty, the sheet at `sheetPath`.
inline bool writePackage(const QString& folder, const QString& id,
                         const QString& sheetPath = QStringLiteral("spritesheet.png"),
                         const QByteArray& sheet = validSheetPng()) {
    bool ok = writeFile(folder + QStringLiteral("/pet.json"), manifestJson(id, sheetPath));
    if (!sheet.isEmpty())
        ok = ok && writeFile(folder + QLatin1Char('/') + sheetPath, sheet);
    return ok;
}

inline QImage solid(const QColor& color, int size = 8) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// A character folder with one solid PNG per pose ("neutral", "coding-blink", ...).
inline bool writeCharacter(const QString& folder, const QMap<QString, QColor>& poses) {
    bool ok = QDir().mkpath(folder);
    for (auto it = poses.constBegin(); it != poses.constEnd(); ++it)
        ok = ok &&
             solid(it.value()).save(folder + QLatin1Char('/') + it.key() + QStringLiteral(".png"));
    return ok;
}

} // namespace PetFixtures
