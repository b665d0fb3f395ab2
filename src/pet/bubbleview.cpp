// SPDX-License-Identifier: MIT
#include "pet/bubbleview.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

// The bubble spring overshoots a scale of 1 by under 2 %.
constexpr double overshootRoom = 1.03;
// Space kept between the bubble's window and the pet square.
constexpr double gap = 1;

} // namespace

BubbleView::BubbleView(PetPainter& painter)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput |
                           Qt::NoDropShadowWindowHint)
    , m_painter(painter) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Quib says"));
}

QSizeF BubbleView::windowSize(QSizeF bubble) {
    return {std::ceil(bubble.width() * overshootRoom), std::ceil(bubble.height() * overshootRoom)};
}

QRectF BubbleView::frameFor(QSizeF bubble, const QRectF& petSquare, const QRectF& screen) {
    const QSizeF size = windowSize(bubble);
    QRectF frame(
        QPointF(petSquare.center().x() - size.width() / 2, petSquare.top() - gap - size.height()),
        size);
    // No room over the pet: under it.
    if (frame.top() < screen.top())
        frame.moveTop(petSquare.bottom() + gap);
    // In from the screen's sides (and its bottom, when the pet stands half off it).
    frame.moveLeft(std::clamp(frame.left(), screen.left(),
                              std::max(screen.left(), screen.right() - size.width())));
    frame.moveTop(std::clamp(frame.top(), screen.top(),
                             std::max(screen.top(), screen.bottom() - size.height())));
    return QRectF(QPointF(std::round(frame.x()), std::round(frame.y())), size);
}

QRect BubbleView::frameBeside(const QRectF& petSquare) const {
    QScreen* screen = QGuiApplication::screenAt(petSquare.center().toPoint());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRectF area = screen ? QRectF(screen->availableGeometry()) : QRectF(petSquare);
    return frameFor(m_painter.bubbleSize(), petSquare, area).toRect();
}

void BubbleView::follow(const QRectF& petSquare) {
    // A window that only moves keeps its pixels: nothing is drawn again.
    const QRect frame = frameBeside(petSquare);
    if (geometry() != frame)
        setGeometry(frame);
}

void BubbleView::showAt(const PetPainter::Pose& pose, const QRectF& petSquare, bool shapeMask) {
    const QRect frame = frameBeside(petSquare);
    if (geometry() != frame)
        setGeometry(frame);
    m_shapeMask = shapeMask;
    m_pose = pose;
    if (!isVisible())
        show();
    updateMask();
    repaint();
}

void BubbleView::setPose(const PetPainter::Pose& pose) {
    m_pose = pose;
    repaint();
}

void BubbleView::updateMask() {
    if (!m_shapeMask) {
        if (m_maskKey) {
            clearMask();
            m_maskKey = 0;
        }
        return;
    }
    // Without a compositor the window is cut to the bubble at rest.
    const QImage& image = m_painter.bubbleImage();
    if (image.isNull() || image.cacheKey() == m_maskKey)
        return;
    m_maskKey = image.cacheKey();
    const QSizeF logical = image.deviceIndependentSize();
    const QImage alpha =
        image.scaled(logical.toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .createAlphaMask();
    QRegion region(QBitmap::fromImage(alpha));
    region.translate(static_cast<int>(std::round((width() - logical.width()) / 2)),
                     static_cast<int>(std::round((height() - logical.height()) / 2)));
    setMask(region);
}

void BubbleView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setRenderHint(QPainter::Antialiasing);
    m_painter.paintBubble(p, m_pose, QRectF(rect()).center(), devicePixelRatioF());
}
