// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QPainter>

// A small pixel-art stand-in for the kitten: a face with ears, eyes, a nose and, on the left,
// a tail that tells a mirrored frame from a plain one.
inline QImage benchKitten(bool eyesOpen = true) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const QColor fur(240, 170, 90);
    p.fillRect(2, 5, 12, 10, fur);
    p.fillRect(2, 2, 3, 3, fur);
    p.fillRect(11, 2, 3, 3, fur);
    p.fillRect(4, eyesOpen ? 8 : 9, 2, eyesOpen ? 2 : 1, Qt::black);
    p.fillRect(10, eyesOpen ? 8 : 9, 2, eyesOpen ? 2 : 1, Qt::black);
    p.fillRect(7, 11, 2, 1, QColor(230, 90, 120));
    p.fillRect(0, 12, 2, 3, fur);
    return image;
}
