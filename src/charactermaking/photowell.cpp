// SPDX-License-Identifier: MIT
#include "charactermaking/photowell.h"

#include <QPainter>
#include <QPainterPath>

PhotoWell::PhotoWell(QWidget* parent)
    : QWidget(parent) {
    setFixedSize(side, side);
}

void PhotoWell::setPhoto(const QImage& photo) {
    // Scaled once here, not on every paint: a photo may be 2048 pixels wide.
    const qreal ratio = devicePixelRatioF();
    const int pixels = qRound(side * ratio);
    QImage filled =
        photo.scaled(pixels, pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    m_shown =
        filled.copy((filled.width() - pixels) / 2, (filled.height() - pixels) / 2, pixels, pixels);
    m_shown.setDevicePixelRatio(ratio);
    update();
}

void PhotoWell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath square;
    square.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    QColor fill = secondary;
    fill.setAlphaF(0.12);
    p.fillPath(square, fill);
    if (!m_shown.isNull()) {
        p.setClipPath(square);
        p.drawImage(QPointF(0, 0), m_shown);
        return;
    }
    drawPlaceholder(p, secondary);
}

void PhotoWell::drawPlaceholder(QPainter& p, const QColor& color) const {
    // A framed picture (a hill and a sun) with a plus badge, about 26 pixels across.
    const QRectF frame(width() / 2.0 - 13, height() / 2.0 - 10, 24, 19);
    p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame, 3, 3);
    QPainterPath hill;
    hill.moveTo(frame.left() + 3, frame.bottom() - 3);
    hill.lineTo(frame.left() + 9, frame.top() + 8);
    hill.lineTo(frame.left() + 14, frame.bottom() - 6);
    hill.lineTo(frame.left() + 17, frame.top() + 11);
    hill.lineTo(frame.right() - 3, frame.bottom() - 3);
    p.drawPath(hill);
    p.drawEllipse(QPointF(frame.right() - 6, frame.top() + 5), 2, 2);
    const QPointF badge(frame.right() + 1, frame.bottom() + 1);
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(QPalette::Window));
    p.drawEllipse(badge, 7, 7);
    p.setBrush(color);
    p.drawEllipse(badge, 5.5, 5.5);
    p.setPen(QPen(palette().color(QPalette::Window), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(badge + QPointF(-3, 0), badge + QPointF(3, 0));
    p.drawLine(badge + QPointF(0, -3), badge + QPointF(0, 3));
}
