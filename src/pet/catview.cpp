// SPDX-License-Identifier: MIT
#include "pet/catview.h"

#include "pet/petstate.h"
#include "platform/randomsource.h"
#include "platform/trace.h"

#include <QEnterEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <array>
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

constexpr double heartLife = 1.0;
constexpr double heartsKept = 1.05;
constexpr double heartRise = 30;
constexpr double heartFontSize = 9;
constexpr double heartLargest = 1.3;
const QColor heartColour = QColor::fromRgbF(1.0f, 0.55f, 0.72f);

const QColor bubbleTextColour = QColor::fromRgbF(0.42f, 0.35f, 0.33f);
constexpr double bubblePadX = 9;
constexpr double bubblePadY = 4;
constexpr double bubbleRadius = 11;
constexpr double bubbleStroke = 1.5;
constexpr double bubbleShadowBlur = 3;
constexpr double bubbleMargin = 5;

// Drawn emoji overflow their 60-point line box a little.
constexpr double emojiCanvas = 84;

// Alpha from which a pixel belongs to the window's shape when nothing blends it.
constexpr int maskAlpha = 128;

// A rounded face wherever one is installed; else the default sans.
QFont bubbleFont() {
    static const QFont font = [] {
        QFont f;
        const QStringList families = QFontDatabase::families();
        for (const char* name : {"SF Pro Rounded", "Nunito", "Varela Round", "M PLUS Rounded 1c",
                                 "Quicksand", "Comfortaa", "Arial Rounded MT Bold"}) {
            if (families.contains(QLatin1String(name))) {
                f.setFamily(QLatin1String(name));
                break;
            }
        }
        f.setPixelSize(11);
        f.setWeight(QFont::DemiBold);
        return f;
    }();
    return font;
}

// A colour emoji face: the text faces carry black-and-white glyphs of some emoji, which
// would otherwise win.
QFont emojiFont(int pixelSize) {
    QFont f(QStringLiteral("Noto Color Emoji"));
    f.setPixelSize(pixelSize);
    return f;
}

struct TextRun {
    QString text;
    bool emoji;
};

// Splits text into runs of ordinary text and of emoji (pictographs, and symbols asked to show
// as emoji by a variation selector, with their joiners and modifiers).
QList<TextRun> emojiRuns(const QString& text) {
    QList<TextRun> runs;
    const QList<uint> cps = text.toUcs4();
    for (qsizetype i = 0; i < cps.size(); ++i) {
        const uint cp = cps[i];
        const bool joiner = cp == 0x200D || cp == 0xFE0F || (cp >= 0x1F3FB && cp <= 0x1F3FF);
        const bool selected = i + 1 < cps.size() && cps[i + 1] == 0xFE0F;
        bool emoji = cp >= 0x1F000 || selected;
        if (joiner && !runs.isEmpty())
            emoji = runs.last().emoji;
        const char32_t c = cp;
        const QString piece = QString::fromUcs4(&c, 1);
        if (runs.isEmpty() || runs.last().emoji != emoji)
            runs.append(TextRun{piece, emoji});
        else
            runs.last().text += piece;
    }
    return runs;
}

// Three box passes approximate a Gaussian; only alpha matters for a black shadow.
void blurAlpha(QImage& image, double sigma) {
    const int r =
        std::max(1, static_cast<int>(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    const int w = image.width();
    const int h = image.height();
    std::vector<int> a(static_cast<std::size_t>(w * h));
    std::vector<int> tmp(a.size());
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            a[static_cast<std::size_t>(y * w + x)] = qAlpha(line[x]);
    }
    const auto pass = [&](std::vector<int>& src, std::vector<int>& dst, int n, int stride,
                          int lines, int lineStride) {
        for (int l = 0; l < lines; ++l) {
            const int base = l * lineStride;
            for (int i = 0; i < n; ++i) {
                int sum = 0;
                for (int k = i - r; k <= i + r; ++k)
                    if (k >= 0 && k < n)
                        sum += src[static_cast<std::size_t>(base + k * stride)];
                dst[static_cast<std::size_t>(base + i * stride)] = sum / (2 * r + 1);
            }
        }
    };
    for (int i = 0; i < 3; ++i) {
        pass(a, tmp, w, 1, h, w);
        pass(tmp, a, h, w, w, 1);
    }
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgba(0, 0, 0, a[static_cast<std::size_t>(y * w + x)]);
    }
}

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

// One row of a hover dance: at `at` seconds, move `prop` to `target`, with a spring of the
// given response and damping, an ease, or at once; or settle everything.
struct CatView::ReactionStep {
    enum class Kind { spring, ease, bob, jump, settle };
    double at;
    Kind kind;
    Prop prop = Prop::rot;
    double target = 0;
    double response = 0;
    double damping = 0;
};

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
    m_maskBits.clear();
    kick();
    armBreathTimer();
}

void CatView::firePat() {
    const double now = m_scheduler.now();
    m_bounce.springTo(1, bounceSpring, now);
    QList<Heart> hearts;
    for (int i = 0; i < 4; ++i) {
        const double jitter = m_random.uniform(-4, 4);
        const double scale = m_random.uniform(0.8, 1.3);
        hearts.append(Heart{QUuid::createUuid(), i * 13 - 20 + jitter, scale, now});
    }
    m_hearts = hearts;
    const qint64 g = ++m_heartsGen;
    after(0.22, [this] { m_bounce.springTo(0, bounceSpring, m_scheduler.now()); });
    after(heartsKept, [this, g] {
        if (m_heartsGen == g)
            m_hearts.clear();
    });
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

AnimatedValue& CatView::reaction(Prop prop) {
    switch (prop) {
    case Prop::rot:
        return m_reactRot;
    case Prop::x:
        return m_reactX;
    case Prop::y:
        return m_reactY;
    case Prop::scale:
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
    using K = ReactionStep::Kind;
    using S = ReactionStep;
    static const std::array<std::vector<ReactionStep>, 9> dances = {{
        // coding: two quick hops
        {S{0, K::spring, Prop::y, -6, 0.13, 0.5}, S{0.15, K::spring, Prop::y, 0, 0.13, 0.5},
         S{0.3, K::spring, Prop::y, -6, 0.13, 0.5}, S{0.5, K::settle}},
        // thinking: a slow sway, then a lift
        {S{0, K::spring, Prop::rot, -11, 0.5, 0.7}, S{0.42, K::spring, Prop::rot, 11, 0.5, 0.7},
         S{0.9, K::spring, Prop::rot, 0, 0.25, 0.4}, S{0.9, K::spring, Prop::y, -9, 0.25, 0.4},
         S{1.1, K::settle}},
        // meeting: a polite double nod
        {S{0, K::spring, Prop::y, -4, 0.18, 0.5}, S{0.2, K::spring, Prop::y, 0, 0.18, 0.6},
         S{0.4, K::spring, Prop::y, -4, 0.18, 0.5}, S{0.62, K::settle}},
        // communicating: a wiggle
        {S{0, K::spring, Prop::x, -5, 0.1, 0.5}, S{0.1, K::spring, Prop::x, 5, 0.1, 0.5},
         S{0.2, K::spring, Prop::x, -4, 0.1, 0.5}, S{0.3, K::spring, Prop::x, 4, 0.1, 0.5},
         S{0.42, K::settle}},
        // browsing: a look to either side
        {S{0, K::spring, Prop::rot, -7, 0.5, 0.7}, S{0.5, K::spring, Prop::rot, 7, 0.5, 0.7},
         S{1.05, K::settle}},
        // creating: one full turn
        {S{0, K::ease, Prop::rot, 360, 0.6}, S{0.62, K::jump, Prop::rot, 0}},
        // vibing: bobs until the pointer leaves
        {S{0, K::bob, Prop::y, -6, 0.34}},
        // idle: a sleepy stretch
        {S{0, K::spring, Prop::scale, 1.06, 0.7, 0.85}, S{0.18, K::spring, Prop::rot, -3, 0.5, 0.7},
         S{0.6, K::spring, Prop::rot, 0, 0.5, 0.7}, S{0.72, K::spring, Prop::scale, 1, 0.7, 0.85}},
        // neutral: a hop with a tilt
        {S{0, K::spring, Prop::y, -10, 0.22, 0.45}, S{0, K::spring, Prop::rot, 8, 0.22, 0.45},
         S{0.16, K::spring, Prop::rot, -7, 0.22, 0.45}, S{0.38, K::settle}},
    }};
    // Later steps run even when the pointer has left meanwhile.
    for (const ReactionStep& step : dances[static_cast<std::size_t>(m_state.mood())]) {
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
    return std::any_of(m_hearts.cbegin(), m_hearts.cend(),
                       [now](const Heart& h) { return now - h.born < heartLife; });
}

void CatView::kick() {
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
        // Only the gaze is left: it wakes the view by itself.
        scheduleGazeStep();
        return false;
    }
    refresh();
    return true;
}

void CatView::refresh() {
    if (m_shapeMask)
        updateShapeMask();
    update();
}

void CatView::paintNow() {
    // A view that woke itself for one picture draws it at once: a posted update would cost
    // the event loop another turn.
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

void CatView::paintFrame(QPainter& p) {
    const double now = m_scheduler.now();
    p.save();
    p.translate((width() - viewWidth) / 2.0, (height() - viewHeight) / 2.0);
    p.setRenderHint(QPainter::Antialiasing);
    paintBubble(p, now);

    const QPointF bottom(petSquare.center().x(), petSquare.bottom());
    const double b = m_bounce.value(now);
    const double breathY = m_breathe ? m_breath.value(now) : breathLow;
    const double h = squareHeightInPixels();
    // The breathing scale moves in whole device pixels, so the picture changes only then.
    const double sy = std::round((breathY + (bounceY - breathY) * b) * h) / h;
    const double sx = 1 + (bounceX - 1) * b;
    const double rs = m_reactScale.value(now);
    p.translate(bottom);
    p.scale(rs, rs);
    p.translate(-bottom);
    p.translate(m_reactX.value(now), m_reactY.value(now));
    p.translate(bottom);
    p.rotate(m_reactRot.value(now));
    p.scale(sx, sy);
    p.translate(-bottom);
    paintSprite(p, petSquare, now);
    paintHearts(p, petSquare, now);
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

void CatView::paintHearts(QPainter& p, const QRectF& square, double now) {
    if (m_hearts.isEmpty())
        return;
    const QImage& heart = heartImage();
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
    p.setFont(emojiFont(static_cast<int>(petSize)));
    p.drawText(QRectF(0, 0, emojiCanvas, emojiCanvas), Qt::AlignCenter, Moods::emoji(mood));
    return m_emoji;
}

const QImage& CatView::heartImage() {
    const double dpr = devicePixelRatioF();
    if (!m_heart.isNull() && m_heart.devicePixelRatio() == dpr)
        return m_heart;
    const double side = heartFontSize * heartLargest;
    const int pixels = static_cast<int>(std::ceil(side * dpr));
    m_heart = QImage(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    m_heart.setDevicePixelRatio(dpr);
    m_heart.fill(Qt::transparent);
    QPainter p(&m_heart);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(side / 2, side / 2);
    p.fillPath(heartPath(side), heartColour);
    return m_heart;
}

QImage CatView::renderBubble(const QString& text) const {
    if (text.isNull())
        return {};
    const double dpr = devicePixelRatioF();
    const QFont font = bubbleFont();
    const QFont emoji = emojiFont(font.pixelSize());
    const QFontMetricsF metrics(font);
    const QFontMetricsF emojiMetrics(emoji);
    const QList<TextRun> runs = emojiRuns(text);
    double textWidth = 0;
    for (const TextRun& run : runs)
        textWidth += (run.emoji ? emojiMetrics : metrics).horizontalAdvance(run.text);
    const QSizeF pill(textWidth + 2 * bubblePadX, metrics.height() + 2 * bubblePadY);
    const QSizeF canvas = pill + QSizeF(2 * bubbleMargin, 2 * bubbleMargin);
    const QSize pixels(static_cast<int>(std::ceil(canvas.width() * dpr)),
                       static_cast<int>(std::ceil(canvas.height() * dpr)));
    const QRectF box(QPointF(bubbleMargin, bubbleMargin), pill);
    const double radius = std::min(bubbleRadius, pill.height() / 2);

    QImage shadow(pixels, QImage::Format_ARGB32_Premultiplied);
    shadow.setDevicePixelRatio(dpr);
    shadow.fill(Qt::transparent);
    {
        QPainter p(&shadow);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(box.translated(0, 1), radius, radius);
    }
    blurAlpha(shadow, bubbleShadowBlur / 2 * dpr);

    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(0.1);
    p.drawImage(QPointF(0, 0), shadow);
    p.setOpacity(1);
    QColor outline = Moods::accent(m_state.mood());
    outline.setAlphaF(0.55f);
    p.setPen(QPen(outline, bubbleStroke));
    p.setBrush(Qt::white);
    p.drawRoundedRect(box, radius, radius);
    p.setPen(bubbleTextColour);
    QPointF pen(box.left() + bubblePadX, box.top() + bubblePadY + metrics.ascent());
    for (const TextRun& run : runs) {
        p.setFont(run.emoji ? emoji : font);
        p.drawText(pen, run.text);
        pen.rx() += (run.emoji ? emojiMetrics : metrics).horizontalAdvance(run.text);
    }
    return image;
}

void CatView::updateShapeMask() {
    const double dpr = devicePixelRatioF();
    const QSize pixels(static_cast<int>(std::ceil(width() * dpr)),
                       static_cast<int>(std::ceil(height() * dpr)));
    if (m_buffer.size() != pixels || m_buffer.devicePixelRatio() != dpr) {
        m_buffer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_buffer.setDevicePixelRatio(dpr);
        m_maskBits.clear();
    }
    m_buffer.fill(Qt::transparent);
    {
        QPainter p(&m_buffer);
        paintFrame(p);
    }
    // A point belongs to the shape when any of its device pixels is mostly opaque.
    const int w = width();
    const int h = height();
    const int step = std::max(1, static_cast<int>(std::lround(dpr)));
    bool changed = m_maskBits.size() != static_cast<std::size_t>(w * h);
    m_maskBits.resize(static_cast<std::size_t>(w * h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            bool in = false;
            for (int dy = 0; dy < step && !in; ++dy) {
                const int py = std::min(y * step + dy, pixels.height() - 1);
                const auto* line = reinterpret_cast<const QRgb*>(m_buffer.constScanLine(py));
                for (int dx = 0; dx < step && !in; ++dx)
                    in = qAlpha(line[std::min(x * step + dx, pixels.width() - 1)]) >= maskAlpha;
            }
            const std::size_t i = static_cast<std::size_t>(y * w + x);
            if (m_maskBits[i] != in) {
                m_maskBits[i] = in;
                changed = true;
            }
        }
    }
    if (!changed)
        return;
    QRegion region;
    for (int y = 0; y < h; ++y) {
        int x = 0;
        while (x < w) {
            if (!m_maskBits[static_cast<std::size_t>(y * w + x)]) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < w && m_maskBits[static_cast<std::size_t>(y * w + x)])
                ++x;
            region += QRect(start, y, x - start, 1);
        }
    }
    window()->setMask(region.translated(mapTo(window(), QPoint(0, 0))));
}
