// SPDX-License-Identifier: MIT
#include "app/glyphiconengine.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <algorithm>

GlyphIconEngine::GlyphIconEngine(QString text)
    : m_text(std::move(text)) {}

void GlyphIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                            QIcon::State state) {
    painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
}

QPixmap GlyphIconEngine::pixmap(const QSize& size, QIcon::Mode, QIcon::State) {
    const std::pair key{size.width(), size.height()};
    if (const auto it = m_drawn.find(key); it != m_drawn.end())
        return it->second;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont font(QStringLiteral("Noto Color Emoji"));
    // The colour glyphs fill about 90 % of their em square.
    font.setPixelSize(std::max(1, std::min(size.width(), size.height()) * 9 / 10));
    painter.setFont(font);
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, m_text);
    painter.end();
    const QPixmap drawn = QPixmap::fromImage(std::move(image));
    m_drawn.emplace(key, drawn);
    return drawn;
}

QIconEngine* GlyphIconEngine::clone() const {
    return new GlyphIconEngine(m_text);
}

QList<QSize> GlyphIconEngine::availableSizes(QIcon::Mode, QIcon::State) {
    QList<QSize> sizes;
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256})
        sizes << QSize(side, side);
    return sizes;
}
