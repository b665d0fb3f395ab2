// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

// Turns a generated picture into clean pixel art: a grid x grid sample with hard alpha and
// `levels` steps per colour, blown up to out x out with square blocks, as PNG bytes.
class Pixelate {
public:
    static std::optional<QByteArray> process(const QImage& image, int grid, int levels, int out);
};
