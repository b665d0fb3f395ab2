// SPDX-License-Identifier: MIT
#pragma once

// Pictures and image-endpoint answers for the character generator's tests.

#include "testbackend.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

namespace GeneratorFixtures {

// A square of `color` on a transparent ground, as PNG bytes. Colours on the six-level grid
// (0, 51, 102, ...) come through pixelation unchanged.
inline QByteArray pictureBytes(const QColor& color, int size = 64) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(size / 8, size / 8, size * 3 / 4, size * 3 / 4, color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

inline TestBackend::Response answer(const QByteArray& body, int status = 200) {
    TestBackend::Response response;
    response.status = status;
    response.body = body;
    return response;
}

// The endpoint's success: the picture in "b64_json".
inline TestBackend::Response imageAnswer(const QByteArray& picture) {
    return answer("{\"b64_json\":\"" + picture.toBase64() + "\"}");
}

} // namespace GeneratorFixtures
