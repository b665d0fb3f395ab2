// SPDX-License-Identifier: MIT
#include "platform/jpegframe.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

#include <cmath>

void JpegFrame::mask(QImage& frame, const QList<QRect>& masks) {
    const QRect inside = frame.rect();
    QPainter painter;
    for (const QRect& area : masks) {
        const QRect covered = area.intersected(inside);
        if (covered.isEmpty())
            continue;
        if (!painter.isActive())
            painter.begin(&frame);
        painter.fillRect(covered, maskColor);
    }
}

std::optional<QByteArray> JpegFrame::base64(const QImage& frame, QSize size, double quality) {
    if (frame.isNull() || size.isEmpty())
        return std::nullopt;
    const QImage scaled = frame.size() == size
                              ? frame
                              : frame.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(static_cast<int>(std::lround(quality * 100)));
    if (!writer.write(scaled) || jpeg.isEmpty())
        return std::nullopt;
    return jpeg.toBase64();
}
