// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QRegion>
#include <QSize>

#include <optional>
#include <vector>

// The window shape cut from a drawn picture, for desktops where nothing blends translucent
// windows: a point belongs to it when any of its device pixels is mostly opaque. Building a
// region is costly, so a new one comes out only when some point changed sides.
class ShapeMask {
public:
    // The shape of `picture` (device pixels, drawn at its device pixel ratio) over a view of
    // `size` logical pixels; none when it equals the last one.
    std::optional<QRegion> update(const QImage& picture, QSize size);
    // Forgets the last shape, so the next update gives one whatever it is.
    void reset() { m_bits.clear(); }

private:
    std::vector<bool> m_bits;
};
