// SPDX-License-Identifier: MIT
#include "pet/petpainter.h"

#include "pet/bubblerenderer.h"
#include "pet/hearts.h"
#include "pet/petstate.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Layout: the 22-point bubble area over the pet square, 1 point apart, centred.
constexpr double bubbleAreaHeight = 22;
constexpr double stackSpacing = 1;
constexpr double stackHeight = bubbleAreaHeight + stackSpacing + PetPainter::petSize;
constexpr double stackTop = (PetPainter::height - stackHeight) / 2;
const QRectF petSquare((PetPainter::width - PetPainter::petSize) / 2,
                       stackTop + bubbleAreaHeight + stackSpacing, PetPainter::petSize,
                       PetPainter::petSize);

// Drawn emoji overflow their 60-point line box a little.
constexpr double emojiCanvas = 84;

QRectF fitted(QSizeF image, const QRectF& box) {
    const QSizeF size = image.scaled(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2,
                  size.width(), size.height());
}

// Draws `image` centred on the origin at its own logical size.
void drawCentred(QPainter& p, const QImage& image, double opacity) {
    if (image.isNull() || opacity <= 0)
        return;
    const QSizeF size = image.deviceIndependentSize();
    p.setOpacity(opacity);
    p.drawImage(QPointF(-size.width() / 2, -size.height() / 2), image);
    p.setOpacity(1);
}

} // namespace

PetPainter::PetPainter(PetState& state)
    : m_state(state) {}

void PetPainter::bubbleChanged(const QString& text, bool blend, double devicePixelRatio) {
    m_bubbleDpr = devicePixelRatio;
    if (text.isNull())
        return;
    m_oldBubble = blend ? m_bubble : BubbleLayer{};
    m_bubble = BubbleLayer{text, renderBubble(text, devicePixelRatio)};
}

void PetPainter::moodChanged(double devicePixelRatio) {
    // At the ratio the bubble's window last drew it, which may stand on another screen.
    if (showsBubble())
        m_bubble.image =
            renderBubble(m_bubble.text, m_bubbleDpr > 0 ? m_bubbleDpr : devicePixelRatio);
}

QTransform PetPainter::petTransform(const Pose& pose, double devicePixelRatio) {
    const QPointF bottom(petSquare.center().x(), petSquare.bottom());
    const double b = pose.bounce;
    const double h = petSize * devicePixelRatio;
    // The breathing scale moves in whole device pixels, so the picture changes only then.
    const double sy = std::round((pose.breath + (bounceY - pose.breath) * b) * h) / h;
    const double sx = 1 + (bounceX - 1) * b;
    QTransform t;
    t.translate(bottom.x(), bottom.y());
    t.scale(pose.scale, pose.scale);
    t.translate(-bottom.x(), -bottom.y());
    t.translate(pose.x, pose.y);
    t.translate(bottom.x(), bottom.y());
    t.rotate(pose.rot);
    t.scale(sx, sy);
    t.translate(-bottom.x(), -bottom.y());
    return t;
}

QRectF PetPainter::petBounds(const QTransform& pet) {
    const double reach = (emojiCanvas - petSize) / 2 + 2;
    return pet.mapRect(petSquare.adjusted(-reach, -reach, reach, reach));
}

void PetPainter::paint(QPainter& p, const Pose& pose, Hearts& hearts, double now,
                       double devicePixelRatio) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(petTransform(pose, devicePixelRatio), true);
    paintSprite(p, pose, devicePixelRatio);
    hearts.paint(p, petSquare, now, devicePixelRatio);
    p.restore();
}

QSizeF PetPainter::bubbleSize() const {
    return m_bubble.image.deviceIndependentSize().expandedTo(
        m_oldBubble.image.deviceIndependentSize());
}

QRectF PetPainter::petSquareRect() {
    return petSquare;
}

void PetPainter::paintBubble(QPainter& p, const Pose& pose, QPointF at, double dpr) {
    if (m_bubble.image.isNull())
        return;
    if (m_bubbleDpr != dpr) {
        m_bubbleDpr = dpr;
        m_bubble.image = renderBubble(m_bubble.text, dpr);
        if (!m_oldBubble.text.isNull())
            m_oldBubble.image = renderBubble(m_oldBubble.text, dpr);
    }
    const double shown = pose.bubbleShown;
    const double opacity = std::clamp(shown, 0.0, 1.0);
    if (opacity <= 0)
        return;
    const double scale = std::max(0.0, 0.6 + 0.4 * shown);
    const double mix = std::clamp(pose.bubbleMix, 0.0, 1.0);
    p.save();
    // At rest the bubble lands on whole device pixels, keeping its text sharp.
    const QSizeF size = m_bubble.image.deviceIndependentSize();
    QPointF centre = at;
    if (scale == 1) {
        centre.setX(std::round((centre.x() - size.width() / 2) * dpr) / dpr + size.width() / 2);
        centre.setY(std::round((centre.y() - size.height() / 2) * dpr) / dpr + size.height() / 2);
    } else {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
    }
    p.translate(centre);
    p.scale(scale, scale);
    drawCentred(p, m_oldBubble.image, opacity * (1 - mix));
    drawCentred(p, m_bubble.image, m_oldBubble.image.isNull() ? opacity : opacity * mix);
    p.restore();
}

QImage PetPainter::spriteImage(bool& smooth) {
    const QString character = m_state.character();
    const Mood mood = m_state.mood();
    if (m_stillCharacter != character || m_stillMood != mood) {
        m_stillCharacter = character;
        m_stillMood = mood;
        m_still = stillImage ? stillImage(character, mood) : QImage();
        m_stillSmooth = smoothScaling && smoothScaling(character);
    }
    smooth = m_stillSmooth;
    QImage frame = m_state.animator().frame();
    return frame.isNull() ? m_still : frame;
}

void PetPainter::paintSprite(QPainter& p, const Pose& pose, double dpr) {
    const QRectF& square = petSquare;
    const double lean = pose.leanStep / 7.0;
    const QPointF bottom(square.center().x(), square.bottom());
    p.save();
    p.translate(lean * 4, 0);
    p.translate(bottom);
    p.rotate(lean * 7);
    p.translate(-bottom);
    if (m_state.animator().flipX()) {
        p.translate(square.center().x(), 0);
        p.scale(-1, 1);
        p.translate(-square.center().x(), 0);
    }
    bool smooth = false;
    const QImage image = spriteImage(smooth);
    if (image.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.translate(square.center());
        drawCentred(p, emojiImage(m_state.mood(), dpr), 1);
    } else if (!smooth) {
        // Hard pixel edges, also along a tilted outline: fewer spans for the rasteriser too.
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.drawImage(fitted(image.size(), square), image);
    } else {
        // Large package frames are scaled down once per frame image, not on every paint.
        const QRectF target = fitted(image.size(), square);
        const QSize pixels(std::max(1, static_cast<int>(std::lround(target.width() * dpr))),
                           std::max(1, static_cast<int>(std::lround(target.height() * dpr))));
        if (m_scaledKey != image.cacheKey() || m_scaled.size() != pixels) {
            m_scaledKey = image.cacheKey();
            m_scaled = image.size() == pixels
                           ? image
                           : image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, m_scaled);
    }
    p.restore();
}

const QImage& PetPainter::emojiImage(Mood mood, double dpr) {
    if (m_emojiMood == mood && m_emoji.devicePixelRatio() == dpr)
        return m_emoji;
    m_emojiMood = mood;
    const int side = static_cast<int>(std::ceil(emojiCanvas * dpr));
    m_emoji = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    m_emoji.setDevicePixelRatio(dpr);
    m_emoji.fill(Qt::transparent);
    QPainter p(&m_emoji);
    p.setFont(BubbleRenderer::emojiFont(static_cast<int>(petSize)));
    p.drawText(QRectF(0, 0, emojiCanvas, emojiCanvas), Qt::AlignCenter, Moods::emoji(mood));
    return m_emoji;
}

QImage PetPainter::renderBubble(const QString& text, double dpr) const {
    return BubbleRenderer::render(text, Moods::accent(m_state.mood()), dpr);
}
