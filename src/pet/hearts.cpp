// SPDX-License-Identifier: MIT
#include "pet/hearts.h"

#include "pet/easing.h"
#include "platform/randomsource.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double heartLife = 1.0;
constexpr double heartRise = 30;
constexpr double heartFontSize = 9;
constexpr double heartLargest = 1.3;
const QColor heartColour = QColor::fromRgbF(1.0f, 0.55f, 0.72f);

QPainterPath heartPath(double width) {
    // The filled heart symbol, about as tall as it is wide, centred on the origin.
    const double s = width;
    QPainterPath path;
    path.moveTo(0, 0.42 * s);
    path.cubicTo(-0.25 * s, 0.22 * s, -0.5 * s, 0.05 * s, -0.5 * s, -0.17 * s);
    path.cubicTo(-0.5 * s, -0.34 * s, -0.37 * s, -0.45 * s, -0.24 * s, -0.45 * s);
    path.cubicTo(-0.12 * s, -0.45 * s, -0.04 * s, -0.38 * s, 0, -0.28 * s);
    path.cubicTo(0.04 * s, -0.38 * s, 0.12 * s, -0.45 * s, 0.24 * s, -0.45 * s);
    path.cubicTo(0.37 * s, -0.45 * s, 0.5 * s, -0.34 * s, 0.5 * s, -0.17 * s);
    path.cubicTo(0.5 * s, 0.05 * s, 0.25 * s, 0.22 * s, 0, 0.42 * s);
    path.closeSubpath();
    return path;
}

} // namespace

qint64 Hearts::pat(RandomSource& random, double now) {
    QList<Heart> hearts;
    for (int i = 0; i < 4; ++i) {
        const double jitter = random.uniform(-4, 4);
        const double scale = random.uniform(0.8, 1.3);
        hearts.append(Heart{QUuid::createUuid(), i * 13 - 20 + jitter, scale, now});
    }
    m_hearts = hearts;
    return ++m_gen;
}

void Hearts::clear(qint64 gen) {
    if (m_gen == gen)
        m_hearts.clear();
}

bool Hearts::floating(double now) const {
    return std::any_of(m_hearts.cbegin(), m_hearts.cend(),
                       [now](const Heart& h) { return now - h.born < heartLife; });
}

double Hearts::risen(double now) const {
    static const Easing rise = Easing::easeOut();
    return m_hearts.isEmpty() ? 1
                              : std::min(1.0, rise.at((now - m_hearts.first().born) / heartLife));
}

void Hearts::paint(QPainter& p, const QRectF& square, double now, double devicePixelRatio) {
    if (m_hearts.isEmpty())
        return;
    const QImage& heart = image(devicePixelRatio);
    const double largest = heartFontSize * heartLargest;
    static const Easing rise = Easing::easeOut();
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const Heart& h : m_hearts) {
        const double up = rise.at((now - h.born) / heartLife);
        if (up >= 1)
            continue;
        p.save();
        p.translate(square.center().x() + h.dx * 0.7, square.center().y() - 2 - heartRise * up);
        p.scale(h.scale / heartLargest, h.scale / heartLargest);
        p.setOpacity(1 - up);
        p.drawImage(QRectF(-largest / 2, -largest / 2, largest, largest), heart);
        p.restore();
    }
    p.restore();
}

const QImage& Hearts::image(double dpr) {
    if (!m_image.isNull() && m_image.devicePixelRatio() == dpr)
        return m_image;
    // Drawn once at the largest heart's size; smaller hearts are scaled down from it.
    const double side = heartFontSize * heartLargest;
    const int pixels = static_cast<int>(std::ceil(side * dpr));
    m_image = QImage(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    m_image.setDevicePixelRatio(dpr);
    m_image.fill(Qt::transparent);
    QPainter p(&m_image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(side / 2, side / 2);
    p.fillPath(heartPath(side), heartColour);
    return m_image;
}
