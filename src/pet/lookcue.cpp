// SPDX-License-Identifier: MIT
#include "pet/lookcue.h"

#include "pet/bubblerenderer.h"
#include "pet/petpainter.h"

#include <QPainter>

#include <array>
#include <cmath>

namespace {

// One character per pixel: k the bubble's ink, w its white, a the mood's accent.
constexpr std::array<const char*, 12> camera = {
    "....kkkkkk......", //
    ".kk.kwwwwk......", //
    ".kkkkkkkkkkkkkk.", //
    "kwwwwwkkkkwwwaak", //
    "kwwwwkaaaakwwaak", //
    "kwwwkaawkaakwwwk", //
    "kwwwkawkkkakwwwk", //
    "kwwwkakkkkakwwwk", //
    "kwwwkaakkaakwwwk", //
    "kwwwwkaaaakwwwwk", //
    "kwwwwwkkkkwwwwwk", //
    ".kkkkkkkkkkkkkk.", //
};
constexpr int columns = 16;
constexpr int rows = static_cast<int>(camera.size());

// One logical pixel per art pixel: about the size of the pet's own (a 64-pixel grid over its
// 60-pixel square), and whole device pixels at every pet size, so no line of it drops out.
constexpr double cell = 1;

} // namespace

qint64 LookCue::show() {
    m_shown = true;
    return ++m_gen;
}

void LookCue::clear(qint64 gen) {
    if (m_gen == gen)
        m_shown = false;
}

QRectF LookCue::area() {
    // Beside the pet's right ear, in the room the bubble left when it got a window of its own.
    const QRectF square = PetPainter::petSquareRect();
    return QRectF(std::round(square.right() - 8 * cell), std::floor(square.top() - rows * cell + 5),
                  columns * cell, rows * cell);
}

void LookCue::paint(QPainter& p, const QColor& accent) {
    if (!m_shown)
        return;
    p.save();
    // Hard pixel edges, as the pet's own pixel art is drawn.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.drawImage(area(), image(accent));
    p.restore();
}

const QImage& LookCue::image(const QColor& accent) {
    if (!m_image.isNull() && m_imageAccent == accent)
        return m_image;
    m_imageAccent = accent;
    m_image = QImage(columns, rows, QImage::Format_ARGB32_Premultiplied);
    m_image.fill(Qt::transparent);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            switch (camera[static_cast<std::size_t>(y)][x]) {
            case 'k':
                m_image.setPixelColor(x, y, BubbleRenderer::textColour);
                break;
            case 'w':
                m_image.setPixelColor(x, y, Qt::white);
                break;
            case 'a':
                m_image.setPixelColor(x, y, accent);
                break;
            default:
                break;
            }
        }
    return m_image;
}
