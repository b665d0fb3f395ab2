// SPDX-License-Identifier: MIT
#include "testsupport.h"

QImage solidImage(const QColor& color, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}
