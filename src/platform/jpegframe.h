// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

// Turns a captured frame into what the backend receives. Safe on any thread.
namespace JpegFrame {
// `frame` scaled smoothly to `size`, as JPEG at `quality` (0 … 1), in standard Base64
// without line breaks; none when the frame is empty or does not encode.
std::optional<QByteArray> base64(const QImage& frame, QSize size, double quality);
} // namespace JpegFrame
