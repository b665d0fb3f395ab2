// SPDX-License-Identifier: MIT
#include "charactermaking/pixelate.h"

#include <QBuffer>
#include <QHash>
#include <QImageWriter>

#include <algorithm>

namespace {

// round(c / 255 × (levels − 1)) / (levels − 1) × 255, halves away from zero, truncated to a
// byte; in integers, so that no floating-point error turns 153 into 152.
uchar quantise(int c, int levels) {
    const int steps = levels - 1;
    const int n = (2 * c * steps + 255) / 510;
    return static_cast<uchar>(std::clamp(n * 255 / steps, 0, 255));
}

// Quantised pixels are opaque or fully transparent and few: as a palette image the
// blow-up and the PNG encoding touch one byte per pixel instead of four.
QImage compact(const QImage& quantised) {
    QImage indexed(quantised.size(), QImage::Format_Indexed8);
    QList<QRgb> palette;
    QHash<QRgb, uchar> slots;
    for (int y = 0; y < quantised.height(); ++y) {
        const uchar* p = quantised.constScanLine(y);
        uchar* line = indexed.scanLine(y);
        for (int x = 0; x < quantised.width(); ++x, p += 4) {
            const QRgb color = qRgba(p[0], p[1], p[2], p[3]);
            auto slot = slots.constFind(color);
            if (slot == slots.constEnd()) {
                if (palette.size() == 256)
                    return quantised.convertToFormat(QImage::Format_ARGB32);
                slot = slots.insert(color, static_cast<uchar>(palette.size()));
                palette << color;
            }
            line[x] = *slot;
        }
    }
    indexed.setColorTable(palette);
    return indexed;
}

} // namespace

std::optional<QByteArray> Pixelate::process(const QImage& image, int grid, int levels, int out) {
    if (image.isNull() || grid < 1 || out < 1 || levels < 2)
        return std::nullopt;
    // Nearest sample, stretched to a square; bytes are R, G, B, A with premultiplied colour.
    QImage small = image.scaled(grid, grid, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                       .convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (small.isNull())
        return std::nullopt;
    for (int y = 0; y < grid; ++y) {
        uchar* p = small.scanLine(y);
        for (int x = 0; x < grid; ++x, p += 4) {
            const int alpha = p[3];
            if (alpha < 128) {
                std::fill(p, p + 4, uchar(0));
                continue;
            }
            for (int i = 0; i < 3; ++i)
                p[i] = quantise(std::min(p[i] * 255 / alpha, 255), levels);
            p[3] = 255;
        }
    }
    const QImage big =
        compact(small).scaled(out, out, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (big.isNull())
        return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // zlib level 4: within a few percent of the default size at a fraction of the time.
    writer.setQuality(50);
    if (!writer.write(big))
        return std::nullopt;
    return png;
}
