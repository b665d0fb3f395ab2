// SPDX-License-Identifier: MIT
#include "platform/jpegframe.h"

#include <QBuffer>
#include <QImageWriter>

#include <cmath>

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
