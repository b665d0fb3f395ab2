// SPDX-License-Identifier: MIT
#include "pet/shapemask.h"

#include <algorithm>
#include <cmath>

namespace {

// Alpha from which a pixel belongs to the window's shape when nothing blends it.
constexpr int maskAlpha = 128;

} // namespace

std::optional<QRegion> ShapeMask::update(const QImage& picture, QSize size) {
    const int w = size.width();
    const int h = size.height();
    const int step = std::max(1, static_cast<int>(std::lround(picture.devicePixelRatio())));
    bool changed = m_bits.size() != static_cast<std::size_t>(w * h);
    m_bits.resize(static_cast<std::size_t>(w * h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            bool in = false;
            for (int dy = 0; dy < step && !in; ++dy) {
                const int py = std::min(y * step + dy, picture.height() - 1);
                const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(py));
                for (int dx = 0; dx < step && !in; ++dx)
                    in = qAlpha(line[std::min(x * step + dx, picture.width() - 1)]) >= maskAlpha;
            }
            const std::size_t i = static_cast<std::size_t>(y * w + x);
            if (m_bits[i] != in) {
                m_bits[i] = in;
                changed = true;
            }
        }
    }
    if (!changed)
        return std::nullopt;
    QRegion region;
    for (int y = 0; y < h; ++y) {
        int x = 0;
        while (x < w) {
            if (!m_bits[static_cast<std::size_t>(y * w + x)]) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < w && m_bits[static_cast<std::size_t>(y * w + x)])
                ++x;
            region += QRect(start, y, x - start, 1);
        }
    }
    return region;
}
