// SPDX-License-Identifier: MIT
#include "pet/catview.h"

#include "pet/bubbleview.h"
#include "pet/mood.h"
#include "pet/petstate.h"
#include "platform/randomsource.h"
#include "platform/trace.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double breathLow = 0.99;
constexpr double breathHigh = 1.015;
constexpr double breathHalfCycle = 2.6;

const Spring bounceSpring(0.26, 0.5);
const Spring gazeSpring(0.45, 0.7);
// Longer than the pointer's longest pause between two reports of a moving pointer, so a
// stream of them paints the gaze.
constexpr double gazeAimPause = 0.15;
const Spring bubbleSpring(0.3, 0.7);

constexpr double heartsKept = 1.05;

} // namespace

CatView::CatView(PetState& state, Scheduler& scheduler, RandomSource& random, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_scheduler(scheduler)
    , m_random(random)
    , m_clock(scheduler, [this] { return frame(); })
    , m_painter(state)
    , m_reaction(scheduler, [this] { kick(); })
    , m_press(scheduler)
    , m_breath(breathLow, 0)
    , m_bounce(0, 0.001)
    , m_gaze(0, 0.002)
    , m_bubbleShown(0, 0.002)
    , m_bubbleMix(1, 0.002) {
    setAttribute(Qt::WA_TranslucentBackground);
    resize(viewWidth, viewHeight);

    connect(&state, &PetState::patPulseChanged, this, &CatView::firePat);
    connect(&state, &PetState::perkPulseChanged, this, &CatView::firePerk);
    connect(&state, &PetState::lookPulseChanged, this, &CatView::fireLook);
    connect(&state, &PetState::gazeLeanChanged, this, &CatView::gazeChanged);
    connect(&state, &PetState::bubbleChanged, this, &CatView::bubbleChanged);
    connect(&state, &PetState::moodChanged, this, [this] {
        m_painter.moodChanged(pixelRatio());
        updateAccessibleText();
        kick();
    });
    updateAccessibleText();
    connect(&state.animator(), &Animator::frameChanged, this, &CatView::kick);
    connect(&state.animator(), &Animator::flipXChanged, this, &CatView::kick);
    if (!state.bubble().isNull())
        bubbleChanged();
}

CatView::~CatView() = default;

QWidget* CatView::bubbleWindow() const {
    return m_bubbleView && m_bubbleView->isVisible() ? m_bubbleView.get() : nullptr;
}

void CatView::windowMoved() {
    if (bubbleWindow())
        m_bubbleView->follow(petSquareOnScreen());
}

QRectF CatView::petSquareOnScreen() const {
    const QRect frame = windowFrame ? windowFrame() : window()->geometry();
    const QPoint inWindow = mapTo(window(), QPoint(0, 0));
    // The picture is scaled about the view's centre when the pet is drawn bigger.
    const QRectF square = pictureTransform().mapRect(PetPainter::petSquareRect());
    return square.translated(frame.x() + inWindow.x(), frame.y() + inWindow.y());
}

void CatView::updateBubble(double now, bool force) {
    if (!m_painter.showsBubble() || !isVisible()) {
        if (m_bubbleView && m_bubbleView->isVisible()) {
            m_bubbleView->hide();
            TAMSEL_TRACE() << "CatView.bubbleWindow = hidden";
        }
        return;
    }
    if (!m_bubbleView)
        m_bubbleView = std::make_unique<BubbleView>(m_painter);
    const PetPainter::Pose at = pose(now);
    const auto q = [](double v, double steps) { return static_cast<int>(std::lround(v * steps)); };
    const std::array<int, 2> key{q(at.bubbleShown, 200), q(at.bubbleMix, 100)};
    if (!force && m_bubbleView->isVisible() && key == m_paintedBubbleKey)
        return;
    m_paintedBubbleKey = key;
    const bool wasVisible = m_bubbleView->isVisible();
    m_bubbleView->showAt(at, petSquareOnScreen(), m_shapeMask);
    if (!wasVisible)
        TAMSEL_TRACE() << "CatView.bubbleWindow = " << m_bubbleView->geometry();
}

double CatView::reactRot() const {
    return m_reaction.rot(m_scheduler.now());
}
double CatView::reactX() const {
    return m_reaction.x(m_scheduler.now());
}
double CatView::reactY() const {
    return m_reaction.y(m_scheduler.now());
}
double CatView::reactScale() const {
    return m_reaction.scale(m_scheduler.now());
}
double CatView::bounceAmount() const {
    return m_bounce.value(m_scheduler.now());
}
double CatView::gaze() const {
    return m_gaze.value(m_scheduler.now());
}

void CatView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateAccessibleText();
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

void CatView::updateAccessibleText() {
    // What a screen reader says of the pet's window: who it is, and its mood.
    const QString name = QStringLiteral("Quib, your desktop pet");
    const QString mood = QStringLiteral("Mood: ") + Moods::label(m_state.mood());
    for (QWidget* widget : {static_cast<QWidget*>(this), window()}) {
        widget->setAccessibleName(name);
        widget->setAccessibleDescription(mood);
    }
}

void CatView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (m_bubbleView)
        m_bubbleView->hide();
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

void CatView::fireLook() {
    const qint64 g = m_lookCue.show();
    TAMSEL_TRACE() << "CatView.lookCue = shown";
    after(LookCue::shownSeconds, [this, g] {
        m_lookCue.clear(g);
        if (!m_lookCue.isShown())
            TAMSEL_TRACE() << "CatView.lookCue = gone";
    });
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
    const QString text = m_state.bubble();
    // A new text over a shown bubble blends from the old one.
    const bool blend = !text.isNull() && m_painter.showsBubble() && m_bubbleShown.target() == 1;
    m_painter.bubbleChanged(text, blend,
                            m_bubbleView ? m_bubbleView->devicePixelRatioF() : devicePixelRatioF());
    if (text.isNull()) {
        m_bubbleShown.springTo(0, bubbleSpring, now);
    } else if (blend) {
        m_bubbleMix.set(0);
        m_bubbleMix.springTo(1, bubbleSpring, now);
    } else {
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

void CatView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    m_hovering = true;
    TAMSEL_TRACE() << "CatView.hovering = true";
    m_state.peek();
    m_reaction.play(m_state.mood());
}

void CatView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    m_hovering = false;
    TAMSEL_TRACE() << "CatView.hovering = false";
    m_reaction.settle();
}

void CatView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    reportDrag(m_press.press(event->globalPosition()));
}

void CatView::mouseMoveEvent(QMouseEvent* event) {
    reportDrag(m_press.move(event->globalPosition()));
}

void CatView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_press.isPressed()) {
        event->ignore();
        return;
    }
    const PressGesture::Ending ending = m_press.release(event->globalPosition());
    if (ending.endsDrag && onDragEnded)
        onDragEnded();
    if (ending.pats && onPat)
        onPat();
}

void CatView::reportDrag(std::optional<QSizeF> translation) {
    if (translation && onDragChanged)
        onDragChanged(*translation);
}

bool CatView::moving(double now) const {
    return m_gaze.isMoving(now) || movingBesidesGaze(now);
}

// The lean in steps of one degree of tilt (and 4/7 of a point of shift).
int CatView::leanStep(double now) const {
    return static_cast<int>(std::lround(m_gaze.value(now) * 7));
}

bool CatView::movingBesidesGaze(double now) const {
    if (m_bounce.isMoving(now) || m_reaction.isMoving(now) || m_bubbleShown.isMoving(now) ||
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
        m_painter.dropBubble();
    if (!m_bubbleMix.isMoving(now))
        m_painter.dropOldBubble();
    updateBubble(now, m_stale);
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
        repaint(m_paintedPetBounds | petBounds(now));
    } else {
        paintNow();
    }
    return true;
}

PetPainter::Pose CatView::pose(double now) const {
    PetPainter::Pose pose;
    pose.breath = m_breathe ? m_breath.value(now) : breathLow;
    pose.bounce = m_bounce.value(now);
    pose.leanStep = leanStep(now);
    pose.rot = m_reaction.rot(now);
    pose.x = m_reaction.x(now);
    pose.y = m_reaction.y(now);
    pose.scale = m_reaction.scale(now);
    pose.bubbleShown = m_bubbleShown.value(now);
    pose.bubbleMix = m_bubbleMix.value(now);
    return pose;
}

CatView::PictureKey CatView::pictureKey(double now) const {
    // The pet moves in device pixels: an offset, a scale or a squash shows once it moves an
    // edge by a pixel, a turn once it moves the sprite's corners by about half of one.
    // Around the pet, fades go in steps well under what the eye tells apart.
    const auto q = [](double v, double steps) { return static_cast<int>(std::lround(v * steps)); };
    const double pixels = squareHeightInPixels();
    const PetPainter::Pose at = pose(now);
    return {q(at.x, pixelRatio()), q(at.y, pixelRatio()), q(at.rot, 2 * pixelRatio()),
            q(at.scale, pixels), q(at.bounce, (breathHigh - PetPainter::bounceY) * pixels),
            breathLevel(now), at.leanStep, m_state.animator().flipX() ? 1 : 0,
            // What lies around the pet, from aroundThePet on.
            q(m_hearts.risen(now), 120), m_lookCue.isShown() ? 1 : 0};
}

void CatView::refresh() {
    updateBubble(m_scheduler.now(), true);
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

double CatView::scale() const {
    return std::max(1.0, std::min(width() / double(viewWidth), height() / double(viewHeight)));
}

double CatView::pixelRatio() const {
    return devicePixelRatioF() * scale();
}

QTransform CatView::pictureTransform() const {
    // The picture is drawn at its own size, centred and scaled to the view.
    const double k = scale();
    QTransform transform;
    transform.translate((width() - viewWidth * k) / 2.0, (height() - viewHeight * k) / 2.0);
    transform.scale(k, k);
    return transform;
}

void CatView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The bubble's picture is made for the pixels it covers.
    m_painter.moodChanged(pixelRatio());
    kick();
}

double CatView::squareHeightInPixels() const {
    return PetPainter::petSize * pixelRatio();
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

QRect CatView::petBounds(double now) const {
    const QRectF drawn = PetPainter::petBounds(PetPainter::petTransform(pose(now), pixelRatio()));
    return pictureTransform().mapRect(drawn).toAlignedRect();
}

void CatView::paintFrame(QPainter& p) {
    const double now = m_scheduler.now();
    const PetPainter::Pose at = pose(now);
    m_paintedKey = pictureKey(now);
    m_paintedLeanStep = at.leanStep;
    m_paintedPetBounds = petBounds(now);
    p.save();
    p.setTransform(pictureTransform(), true);
    m_painter.paint(p, at, m_hearts, now, pixelRatio());
    m_lookCue.paint(p, Moods::accent(m_state.mood()));
    p.restore();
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
