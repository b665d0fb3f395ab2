// SPDX-License-Identifier: MIT
#include "pet/catview.h"

#include "pet/bubblerenderer.h"
#include "pet/petstate.h"
#include "platform/randomsource.h"
#include "platform/trace.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Layout: the 22-point bubble area over the pet square, 1 point apart, centred.
constexpr double bubbleAreaHeight = 22;
constexpr double stackSpacing = 1;
constexpr double stackHeight = bubbleAreaHeight + stackSpacing + CatView::petSize;
constexpr double stackTop = (CatView::viewHeight - stackHeight) / 2;
constexpr double bubbleCentreY = stackTop + bubbleAreaHeight / 2;
const QRectF petSquare((CatView::viewWidth - CatView::petSize) / 2,
                       stackTop + bubbleAreaHeight + stackSpacing, CatView::petSize,
                       CatView::petSize);

constexpr double breathLow = 0.99;
constexpr double breathHigh = 1.015;
constexpr double breathHalfCycle = 2.6;
constexpr double bounceX = 1.06;
constexpr double bounceY = 0.94;

const Spring bounceSpring(0.26, 0.5);
const Spring gazeSpring(0.45, 0.7);
// Longer than the pointer's longest pause between two reports of a moving pointer, so a
// stream of them paints the gaze.
constexpr double gazeAimPause = 0.15;
const Spring bubbleSpring(0.3, 0.7);
const Spring settleSpring(0.3, 0.6);

constexpr double heartsKept = 1.05;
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

CatView::CatView(PetState& state, Scheduler& scheduler, RandomSource& random, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_scheduler(scheduler)
    , m_random(random)
    , m_clock(scheduler, [this] { return frame(); })
    , m_breath(breathLow, 0)
    , m_bounce(0, 0.001)
    , m_gaze(0, 0.002)
    , m_reactRot(0, 0.05)
    , m_reactX(0, 0.02)
    , m_reactY(0, 0.02)
    , m_reactScale(1, 0.0005)
    , m_bubbleShown(0, 0.002)
    , m_bubbleMix(1, 0.002) {
    setAttribute(Qt::WA_TranslucentBackground);
    resize(viewWidth, viewHeight);

    connect(&state, &PetState::patPulseChanged, this, &CatView::firePat);
    connect(&state, &PetState::perkPulseChanged, this, &CatView::firePerk);
    connect(&state, &PetState::gazeLeanChanged, this, &CatView::gazeChanged);
    connect(&state, &PetState::bubbleChanged, this, &CatView::bubbleChanged);
    connect(&state, &PetState::moodChanged, this, [this] {
        // The outline takes the new mood's accent.
        if (!m_bubble.text.isNull())
            m_bubble.image = renderBubble(m_bubble.text);
        kick();
    });
    connect(&state.animator(), &Animator::frameChanged, this, &CatView::kick);
    connect(&state.animator(), &Animator::flipXChanged, this, &CatView::kick);
    if (!state.bubble().isNull())
        bubbleChanged();
}

CatView::~CatView() = default;

double CatView::reactRot() const {
    return m_reactRot.value(m_scheduler.now());
}
double CatView::reactX() const {
    return m_reactX.value(m_scheduler.now());
}
double CatView::reactY() const {
    return m_reactY.value(m_scheduler.now());
}
double CatView::reactScale() const {
    return m_reactScale.value(m_scheduler.now());
}
double CatView::bounceAmount() const {
    return m_bounce.value(m_scheduler.now());
}
double CatView::gaze() const {
    return m_gaze.value(m_scheduler.now());
}

void CatView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_breathe) {
        m_breathe = true;
        m_breath.easeTo(breathHigh, breathHalfCycle, Easing::easeInOut(), m_scheduler.now(), true);
    }
    const bool mask = compositorRunning && !compositorRunning();
    if (m_shapeMask && !mask)
        window()->clearMask();
    m_shapeMask = mask;
    m_mask.reset();
    kick();
    armBreathTimer();
}

void CatView::firePat() {
    const double now = m_scheduler.now();
    m_bounce.springTo(1, bounceSpring, now);
    const qint64 g = m_hearts.pat(m_random, now);
    after(0.22, [this] { m_bounce.springTo(0, bounceSpring, m_scheduler.now()); });
    // A newer pat keeps its own hearts.
    after(heartsKept, [this, g] { m_hearts.clear(g); });
    kick();
}

void CatView::firePerk() {
    m_bounce.springTo(1, bounceSpring, m_scheduler.now());
    after(0.18, [this] { m_bounce.springTo(0, bounceSpring, m_scheduler.now()); });
    kick();
}

void CatView::gazeChanged() {
    m_gaze.springTo(m_state.gazeLean(), gazeSpring, m_scheduler.now());
    if (m_clock.isRunning())
        return;
    // A moving pointer re-aims the gaze with each report: the picture follows at that pace,
    // and the view wakes itself only once the pointer rests.
    scheduleGazeStep(gazeAimPause);
}

void CatView::scheduleGazeStep(double notBefore) {
    // Find, at the frame clock's pace, when the spring next changes the drawn lean and sleep
    // until then: a pointer moving past the pet costs a repaint per step, not 60 a second.
    const double now = m_scheduler.now();
    m_gazeTimer.reset();
    if (leanStep(now) != m_paintedLeanStep)
        paintNow();
    // Look a quarter of a second ahead at most; a spring still moving then is looked at again.
    const int first = std::max(1, static_cast<int>(std::ceil(notBefore * 60)));
    const int horizon = first + 14;
    for (int k = first; k <= horizon && m_gaze.isMoving(now + (k - 1) / 60.0); ++k) {
        const double t = now + k / 60.0;
        if (leanStep(t) != m_paintedLeanStep || k == horizon) {
            m_gazeTimer = m_scheduler.after(t - now, [this] { scheduleGazeStep(); });
            return;
        }
    }
}

void CatView::bubbleChanged() {
    const double now = m_scheduler.now();
    m_bubbleDpr = devicePixelRatioF();
    const QString text = m_state.bubble();
    if (text.isNull()) {
        m_bubbleShown.springTo(0, bubbleSpring, now);
    } else if (!m_bubble.text.isNull() && m_bubbleShown.target() == 1) {
        // A new text over a shown bubble blends from the old one.
        m_oldBubble = m_bubble;
        m_bubble = BubbleLayer{text, renderBubble(text)};
        m_bubbleMix.set(0);
        m_bubbleMix.springTo(1, bubbleSpring, now);
    } else {
        m_bubble = BubbleLayer{text, renderBubble(text)};
        m_oldBubble = BubbleLayer{};
        m_bubbleMix.set(1);
        m_bubbleShown.springTo(1, bubbleSpring, now);
    }
    kick();
}

void CatView::after(double seconds, std::function<void()> action) {
    m_scheduler.afterGuarded(this, seconds, [this, action = std::move(action)] {
        action();
        kick();
    });
}

AnimatedValue& CatView::reaction(ReactionStep::Prop prop) {
    switch (prop) {
    case ReactionStep::Prop::rot:
        return m_reactRot;
    case ReactionStep::Prop::x:
        return m_reactX;
    case ReactionStep::Prop::y:
        return m_reactY;
    case ReactionStep::Prop::scale:
        return m_reactScale;
    }
    return m_reactRot;
}

void CatView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    m_hovering = true;
    TAMSEL_TRACE() << "CatView.hovering = true";
    m_state.peek();
    playReaction();
}

void CatView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    m_hovering = false;
    TAMSEL_TRACE() << "CatView.hovering = false";
    stopReaction();
}

void CatView::stopReaction() {
    const double now = m_scheduler.now();
    m_reactRot.springTo(0, settleSpring, now);
    m_reactY.springTo(0, settleSpring, now);
    m_reactX.springTo(0, settleSpring, now);
    m_reactScale.springTo(1, settleSpring, now);
    kick();
}

void CatView::applyStep(const ReactionStep& step) {
    const double now = m_scheduler.now();
    AnimatedValue& v = reaction(step.prop);
    switch (step.kind) {
    case ReactionStep::Kind::spring:
        v.springTo(step.target, Spring(step.response, step.damping), now);
        break;
    case ReactionStep::Kind::ease:
        v.easeTo(step.target, step.response, Easing::easeInOut(), now);
        break;
    case ReactionStep::Kind::bob:
        v.easeTo(step.target, step.response, Easing::easeInOut(), now, true);
        break;
    case ReactionStep::Kind::jump:
        v.set(step.target);
        break;
    case ReactionStep::Kind::settle:
        stopReaction();
        break;
    }
}

void CatView::playReaction() {
    // Later steps run even when the pointer has left meanwhile.
    for (const ReactionStep& step : ReactionDances::steps(m_state.mood())) {
        if (step.at == 0)
            applyStep(step);
        else
            after(step.at, [this, step] { applyStep(step); });
    }
    kick();
}

void CatView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Movement is measured on the screen: the window follows the pointer while dragged.
    m_pressOrigin = event->globalPosition();
    dragChanged(QPointF(0, 0));
}

void CatView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressOrigin)
        return;
    dragChanged(event->globalPosition() - *m_pressOrigin);
}

void CatView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressOrigin) {
        event->ignore();
        return;
    }
    const QPointF translation = event->globalPosition() - *m_pressOrigin;
    m_pressOrigin.reset();
    dragEnded(translation);
}

void CatView::dragChanged(QPointF t) {
    if (!m_pressStart)
        m_pressStart = m_scheduler.now();
    if (!m_didDrag && std::abs(t.x()) + std::abs(t.y()) > 10)
        m_didDrag = true;
    if (m_didDrag && onDragChanged)
        onDragChanged(QSizeF(t.x(), t.y()));
}

void CatView::dragEnded(QPointF t) {
    const bool quick = m_pressStart && m_scheduler.now() - *m_pressStart < 0.2;
    const bool shortMove = std::abs(t.x()) + std::abs(t.y()) < 24;
    const bool didDrag = m_didDrag;
    m_didDrag = false;
    m_pressStart.reset();
    if (didDrag && !(quick && shortMove)) {
        if (onDragEnded)
            onDragEnded();
        return;
    }
    // A flick that already moved the pet still ends that drag, so the host does not keep
    // the drag (and its grab offset) open until some later drag ends.
    if (didDrag && onDragEnded)
        onDragEnded();
    if (onPat)
        onPat();
}

bool CatView::moving(double now) const {
    return m_gaze.isMoving(now) || movingBesidesGaze(now);
}

// The lean in steps of one degree of tilt (and 4/7 of a point of shift).
int CatView::leanStep(double now) const {
    return static_cast<int>(std::lround(m_gaze.value(now) * 7));
}

bool CatView::movingBesidesGaze(double now) const {
    if (m_bounce.isMoving(now) || m_reactRot.isMoving(now) || m_reactX.isMoving(now) ||
        m_reactY.isMoving(now) || m_reactScale.isMoving(now) || m_bubbleShown.isMoving(now) ||
        m_bubbleMix.isMoving(now))
        return true;
    return m_hearts.floating(now);
}

void CatView::kick() {
    // While the clock runs, its next frame shows the change: one picture per display frame,
    // however many changes come between two.
    if (m_clock.isRunning()) {
        m_stale = true;
        return;
    }
    refresh();
    if (moving(m_scheduler.now()))
        m_clock.start();
}

bool CatView::frame() {
    const double now = m_scheduler.now();
    if (m_bubbleShown.target() == 0 && !m_bubbleShown.isMoving(now))
        m_bubble = BubbleLayer{};
    if (!m_bubbleMix.isMoving(now))
        m_oldBubble = BubbleLayer{};
    if (!movingBesidesGaze(now)) {
        // The picture at rest, if the last frames skipped it; then only the gaze is left,
        // and it wakes the view by itself.
        if (m_stale || pictureKey(now) != m_paintedKey)
            paintNow();
        scheduleGazeStep();
        return false;
    }
    const PictureKey key = pictureKey(now);
    if (key == m_paintedKey && !m_stale)
        return true;
    // While only the pet itself changes (a dance, a bounce, a sprite frame), only the part it
    // covers, where it was and where it is, goes to the screen again. A tick draws at once:
    // a posted update would cost the event loop another turn each frame.
    const bool onlyThePet =
        std::equal(key.begin() + aroundThePet, key.end(), m_paintedKey.begin() + aroundThePet);
    if (onlyThePet && !m_shapeMask) {
        m_stale = false;
        repaint(m_paintedPetBounds | petBounds(petTransform(now)));
    } else {
        paintNow();
    }
    return true;
}

CatView::PictureKey CatView::pictureKey(double now) const {
    // The pet moves in device pixels: an offset, a scale or a squash shows once it moves an
    // edge by a pixel, a turn once it moves the sprite's corners by about half of one.
    // Around the pet, fades go in steps well under what the eye tells apart.
    const auto q = [](double v, double steps) { return static_cast<int>(std::lround(v * steps)); };
    const double pixels = squareHeightInPixels();
    return {q(m_reactX.value(now), devicePixelRatioF()),
            q(m_reactY.value(now), devicePixelRatioF()),
            q(m_reactRot.value(now), 2 * devicePixelRatioF()), q(m_reactScale.value(now), pixels),
            q(m_bounce.value(now), (breathHigh - bounceY) * pixels), breathLevel(now),
            leanStep(now), m_state.animator().flipX() ? 1 : 0,
            // What lies around the pet, from aroundThePet on.
            q(m_bubbleShown.value(now), 200), q(m_bubbleMix.value(now), 100),
            q(m_hearts.risen(now), 120)};
}

void CatView::refresh() {
    m_stale = false;
    if (m_shapeMask)
        updateShapeMask();
    update();
}

void CatView::paintNow() {
    // A view that woke itself for one picture draws it at once: a posted update would cost
    // the event loop another turn.
    m_stale = false;
    if (m_shapeMask)
        updateShapeMask();
    repaint();
}

double CatView::squareHeightInPixels() const {
    return petSize * devicePixelRatioF();
}

int CatView::breathLevel(double now) const {
    const double sy = m_breathe ? m_breath.value(now) : breathLow;
    return static_cast<int>(std::lround(sy * squareHeightInPixels()));
}

void CatView::armBreathTimer() {
    if (!m_breathe || !isVisible()) {
        m_breathTimer.reset();
        return;
    }
    // Sleep until the breathing sprite grows or shrinks by a whole device pixel.
    const double now = m_scheduler.now();
    const double level = breathLevel(now);
    const double h = squareHeightInPixels();
    double next = now + breathHalfCycle;
    for (double edge : {(level + 0.5) / h, (level - 0.5) / h})
        if (auto t = m_breath.nextTimeAt(edge, now))
            next = std::min(next, *t);
    m_breathTimer = m_scheduler.after(next - now + 1e-3, [this] {
        if (!m_clock.isRunning())
            paintNow();
        armBreathTimer();
    });
}

void CatView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_shapeMask && !m_buffer.isNull()) {
        p.drawImage(QPointF(0, 0), m_buffer);
        return;
    }
    paintFrame(p);
}

QTransform CatView::petTransform(double now) const {
    const QPointF bottom(petSquare.center().x(), petSquare.bottom());
    const double b = m_bounce.value(now);
    const double breathY = m_breathe ? m_breath.value(now) : breathLow;
    const double h = squareHeightInPixels();
    // The breathing scale moves in whole device pixels, so the picture changes only then.
    const double sy = std::round((breathY + (bounceY - breathY) * b) * h) / h;
    const double sx = 1 + (bounceX - 1) * b;
    const double rs = m_reactScale.value(now);
    QTransform t;
    t.translate(bottom.x(), bottom.y());
    t.scale(rs, rs);
    t.translate(-bottom.x(), -bottom.y());
    t.translate(m_reactX.value(now), m_reactY.value(now));
    t.translate(bottom.x(), bottom.y());
    t.rotate(m_reactRot.value(now));
    t.scale(sx, sy);
    t.translate(-bottom.x(), -bottom.y());
    return t;
}

QRect CatView::petBounds(const QTransform& pet) const {
    // The leaning sprite, or an emoji overflowing the square, reach a little beyond it.
    const double reach = (emojiCanvas - petSize) / 2 + 2;
    const QRectF drawn = pet.mapRect(petSquare.adjusted(-reach, -reach, reach, reach));
    return drawn.translated((width() - viewWidth) / 2.0, (height() - viewHeight) / 2.0)
        .toAlignedRect();
}

void CatView::paintFrame(QPainter& p) {
    const double now = m_scheduler.now();
    m_paintedKey = pictureKey(now);
    p.save();
    p.translate((width() - viewWidth) / 2.0, (height() - viewHeight) / 2.0);
    p.setRenderHint(QPainter::Antialiasing);
    paintBubble(p, now);

    const QTransform pet = petTransform(now);
    p.setTransform(pet, true);
    m_paintedPetBounds = petBounds(pet);
    paintSprite(p, petSquare, now);
    m_hearts.paint(p, petSquare, now, devicePixelRatioF());
    p.restore();
}

void CatView::paintBubble(QPainter& p, double now) {
    if (m_bubble.image.isNull())
        return;
    const double dpr = devicePixelRatioF();
    if (m_bubbleDpr != dpr) {
        m_bubbleDpr = dpr;
        m_bubble.image = renderBubble(m_bubble.text);
        if (!m_oldBubble.text.isNull())
            m_oldBubble.image = renderBubble(m_oldBubble.text);
    }
    const double shown = m_bubbleShown.value(now);
    const double opacity = std::clamp(shown, 0.0, 1.0);
    if (opacity <= 0)
        return;
    const double scale = std::max(0.0, 0.6 + 0.4 * shown);
    const double mix = std::clamp(m_bubbleMix.value(now), 0.0, 1.0);
    p.save();
    // At rest the bubble lands on whole device pixels, keeping its text sharp.
    const QSizeF size = m_bubble.image.deviceIndependentSize();
    QPointF centre(viewWidth / 2.0, bubbleCentreY);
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

QImage CatView::spriteImage(bool& smooth) {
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

void CatView::paintSprite(QPainter& p, const QRectF& square, double now) {
    m_paintedLeanStep = leanStep(now);
    m_paintedBreathLevel = breathLevel(now);
    const double lean = m_paintedLeanStep / 7.0;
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
        drawCentred(p, emojiImage(m_state.mood()), 1);
    } else if (!smooth) {
        // Hard pixel edges, also along a tilted outline: fewer spans for the rasteriser too.
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.drawImage(fitted(image.size(), square), image);
    } else {
        // Large package frames are scaled down once per frame image, not on every paint.
        const QRectF target = fitted(image.size(), square);
        const double dpr = devicePixelRatioF();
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

const QImage& CatView::emojiImage(Mood mood) {
    const double dpr = devicePixelRatioF();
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

QImage CatView::renderBubble(const QString& text) const {
    return BubbleRenderer::render(text, Moods::accent(m_state.mood()), devicePixelRatioF());
}

void CatView::updateShapeMask() {
    const double dpr = devicePixelRatioF();
    const QSize pixels(static_cast<int>(std::ceil(width() * dpr)),
                       static_cast<int>(std::ceil(height() * dpr)));
    if (m_buffer.size() != pixels || m_buffer.devicePixelRatio() != dpr) {
        m_buffer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_buffer.setDevicePixelRatio(dpr);
        m_mask.reset();
    }
    m_buffer.fill(Qt::transparent);
    {
        QPainter p(&m_buffer);
        paintFrame(p);
    }
    if (const auto region = m_mask.update(m_buffer, size()))
        window()->setMask(region->translated(mapTo(window(), QPoint(0, 0))));
}
