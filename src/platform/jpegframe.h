// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>

#include <optional>

// Turns a captured frame into what the backend receives. Safe on any thread.
namespace JpegFrame {
// What covers a private window in a picture.
inline const QColor maskColor = QColor(48, 48, 48);
// Paints each of `masks` (frame pixels) over `frame` in maskColor, so nothing of what was
// under them survives scaling and encoding.
void mask(QImage& frame, const QList<QRect>& masks);
// `frame` scaled smoothly to `size`, as JPEG at `quality` (0 … 1), in standard Base64
// without line breaks; none when the frame is empty or does not encode.
std::optional<QByteArray> base64(const QImage& frame, QSize size, double quality);
} // namespace JpegFrame
