// SPDX-License-Identifier: MIT
#include "pet/pixelate.h"

#include <QBuffer>
#include <QImageWriter>

#include <algorithm>
#include <cmath>

namespace {

uchar quantise(int c, int levels) {
    const double steps = levels - 1;
    // std::round takes halves away from zero.
    const double q = std::round(c / 255.0 * steps) / steps * 255.0;
    return static_cast<uchar>(std::clamp(q, 0.0, 255.0));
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
    const QImage big = small.scaled(out, out, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (big.isNull())
        return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, "png").write(big))
        return std::nullopt;
    return png;
}
