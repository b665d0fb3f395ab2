// SPDX-License-Identifier: MIT
#include "movement/roamer.h"

#include "movement/screengeometry.h"
#include "pet/petbody.h"
#include "platform/idleclock.h"
#include "platform/petwindow.h"
#include "platform/pointer.h"
#include "platform/pointstring.h"
#include "platform/randomsource.h"
#include "platform/screens.h"
#include "platform/settingsstore.h"
#include "platform/trace.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

double distance(QPointF a, QPointF b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Longer trips take longer, within 0.6–1.25 s.
double glideLength(QPointF from, QPointF to) {
    return std::clamp(distance(from, to) / 1400 + 0.6, 0.6, 1.25);
}

double leanToward(QPointF target, QPointF from, double lean) {
    return target.x() >= from.x() ? lean : -lean;
}

// Among equal distances the earlier point wins.
QPointF nearestTo(const QList<QPointF>& points, QPointF from) {
    QPointF nearest = points.first();
    for (const QPointF point : points)
        if (distance(point, from) < distance(nearest, from))
            nearest = point;
    return nearest;
}

} // namespace

Roamer::Roamer(PetWindow& panel, PetBody& state, Scheduler& scheduler, RandomSource& random,
               IdleClock& idle, Screens& screens, Pointer& pointer, SettingsStore& settings,
               bool fast, QObject* parent)
    : QObject(parent)
    , m_panel(panel)
    , m_state(state)
    , m_scheduler(scheduler)
    , m_random(random)
    , m_idle(idle)
    , m_screens(screens)
    , m_pointer(pointer)
    , m_settings(settings)
    , m_fast(fast)
    , m_glideT0(scheduler.now()) {}

Roamer::~Roamer() = default;

void Roamer::setCalmMode(bool calm) {
    m_calmMode = calm;
    if (!calm)
        return;
    cancelGlide();
    m_peekTimer.reset();
    m_state.setGaze(0);
    rescueIfStranded();
}

void Roamer::scheduleNextMove() {
    const double delay = m_fast ? m_random.uniform(5, 10) : m_random.uniform(90, 125);
    m_moveTimer.reset();
    m_moveTimer = m_scheduler.after(delay, [this] { tick(); });
}

void Roamer::tick() {
    const bool idle = m_calmMode || m_dragging || m_gliding || m_state.isHidden() ||
                      // the pointer reaction owns the pet for two seconds after it moved it
                      m_scheduler.now() - m_lastCursorReaction < 2;
    if (!idle) {
        const double idleFor = m_idle.secondsSinceLastInput();
        if (idleFor >= 110) {
            dozeDrift();
        } else {
            const int draw = m_random.below(10);
            if (draw <= 3)
                cornerHop();
            else if (draw <= 6)
                wander();
            else if (draw <= 8)
                edgeCling();
            else
                offScreenPeek();
        }
    }
    scheduleNextMove();
}

std::optional<QRectF> Roamer::vf() const {
    if (const auto screen = ScreenGeometry::screenOf(m_panel.geometry(), m_screens))
        return screen->availableGeometry;
    if (const auto main = m_screens.primaryScreen())
        return main->availableGeometry;
    return std::nullopt;
}

QList<QPointF> Roamer::corners(QSizeF size, const QRectF& rect, double inset) {
    const double left = rect.left() + inset;
    const double right = rect.right() - size.width() - inset;
    const double bottom = rect.top() + inset;
    const double top = rect.bottom() - size.height() - inset;
    return {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
}

bool Roamer::centerOnScreen(const QRectF& frame) const {
    return ScreenGeometry::centerOnScreen(frame, m_screens);
}

void Roamer::dozeDrift() {
    const auto rect = vf();
    if (!rect)
        return;
    TAMSEL_TRACE() << "Roamer.trip = dozeDrift";
    const QRectF frame = m_panel.geometry();
    const QPointF origin = frame.topLeft();
    const QPointF nearest = nearestTo(corners(frame.size(), *rect, inset), origin);
    if (distance(nearest, origin) < 30)
        return;
    glide(nearest, glideLength(origin, nearest), leanToward(nearest, origin, 0.4), {});
}

void Roamer::cornerHop() {
    const auto rect = vf();
    if (!rect)
        return;
    TAMSEL_TRACE() << "Roamer.trip = cornerHop";
    const QRectF frame = m_panel.geometry();
    const QPointF origin = frame.topLeft();
    const QPointF pointer = m_pointer.location();
    std::optional<QPointF> farthest;
    double best = -1;
    for (const QPointF corner : corners(frame.size(), *rect, inset)) {
        if (distance(corner, origin) > 60 && distance(corner, pointer) > best) {
            best = distance(corner, pointer);
            farthest = corner;
        }
    }
    if (!farthest)
        return;
    glide(*farthest, glideLength(origin, *farthest), leanToward(*farthest, origin, 0.5),
          [this] { m_state.settle(); });
}

void Roamer::wander() {
    const auto rect = vf();
    if (!rect)
        return;
    TAMSEL_TRACE() << "Roamer.trip = wander";
    const QRectF frame = m_panel.geometry();
    const double xLo = rect->left() + 30;
    const double xHi = rect->right() - frame.width() - 30;
    const double yLo = rect->top() + 30;
    const double yHi = rect->bottom() - frame.height() - 30;
    if (!(xLo < xHi) || !(yHi > yLo))
        return;
    const double x = m_random.uniform(xLo, xHi);
    const double y = m_random.uniform(yLo, yHi);
    const QPointF target(x, y);
    glide(target, glideLength(frame.topLeft(), target), leanToward(target, frame.topLeft(), 0.4),
          [this] { m_state.settle(); });
}

void Roamer::edgeCling() {
    const auto rect = vf();
    if (!rect)
        return;
    TAMSEL_TRACE() << "Roamer.trip = edgeCling";
    const QRectF frame = m_panel.geometry();
    const bool right = m_random.below(2) == 0;
    const double x = right ? rect->right() - frame.width() - 10 : rect->left() + 10;
    double y = frame.y() + m_random.uniform(-120, 120);
    y = std::min(std::max(y, rect->top() + 12), rect->bottom() - frame.height() - 12);
    const QPointF target(x, y);
    glide(target, glideLength(frame.topLeft(), target), right ? 0.5 : -0.5,
          [this] { m_state.settle(); });
}

void Roamer::offScreenPeek() {
    const auto rect = vf();
    if (!rect)
        return;
    TAMSEL_TRACE() << "Roamer.trip = offScreenPeek";
    const QRectF frame = m_panel.geometry();
    const double width = frame.width();
    const bool right = rect->center().x() < frame.x();
    // 22 logical pixels of the panel stay on the screen.
    const QPointF target(right ? rect->right() - 22 : rect->left() - width + 22, frame.y());
    const QRectF home = *rect;
    glide(target, glideLength(frame.topLeft(), target), right ? 0.7 : -0.7,
          [this, right, width, home] {
              const double wait = m_random.uniform(1.3, 2.2);
              m_peekTimer = m_scheduler.after(
                  wait, [this, right, width, home] { returnFromPeek(right, width, home); });
          });
}

void Roamer::returnFromPeek(bool right, double width, const QRectF& home) {
    if (m_dragging || m_calmMode)
        return;
    // Back onto the screen it peeked from: at an edge shared with another monitor the peek
    // ends mostly on that one. If its screen went meanwhile, onto the screen it is on now.
    const auto screens = m_screens.screens();
    const bool homeKept = std::any_of(screens.begin(), screens.end(), [&](const ScreenInfo& s) {
        return s.availableGeometry == home;
    });
    const auto back = homeKept ? std::optional(home) : vf();
    if (!back)
        return;
    const double x = right ? back->right() - width - 18 : back->left() + 18;
    glide(QPointF(x, m_panel.geometry().y()), 0.7, right ? -0.4 : 0.4,
          [this] { m_state.settle(); });
}

void Roamer::glide(QPointF target, double duration, double lean, std::function<void()> then) {
    m_glideTimer.reset();
    m_glideStart = m_panel.geometry().topLeft();
    m_glideTarget = target;
    m_glideDur = std::max(duration, 0.12);
    m_glideT0 = m_scheduler.now();
    m_glideDone = std::move(then);
    m_gliding = true;
    if (lean != 0)
        m_state.setGaze(lean);
    m_glideTimer = m_scheduler.every(1.0 / 60, [this] { glideStep(); });
}

void Roamer::glideStep() {
    if (!m_gliding) {
        m_glideTimer.reset();
        return;
    }
    double p = (m_scheduler.now() - m_glideT0) / m_glideDur;
    if (p >= 1)
        p = 1;
    // Quadratic ease-in-out; exactly 1 at the end.
    const double e = p < 0.5 ? 2 * p * p : 1 - (2 - 2 * p) * (2 - 2 * p) / 2;
    m_panel.move(p >= 1 ? m_glideTarget : m_glideStart + (m_glideTarget - m_glideStart) * e);
    if (p < 1)
        return;
    m_glideTimer.reset();
    m_gliding = false;
    m_state.setGaze(0);
    const std::function<void()> done = std::exchange(m_glideDone, {});
    saveOrigin();
    if (done)
        done();
}

void Roamer::cancelGlide() {
    m_glideTimer.reset();
    m_peekTimer.reset();
    m_gliding = false;
    m_glideDone = {};
    m_state.setGaze(0);
}

void Roamer::saveOrigin() {
    // A peek position, mostly off screen, is never remembered.
    if (centerOnScreen(m_panel.geometry()))
        rememberOrigin();
}

void Roamer::rememberOrigin() {
    const QString point = PointString::fromPoint(m_panel.geometry().topLeft());
    m_settings.setValue(posKey, point);
    TAMSEL_TRACE() << "PetPanel.origin = " << point;
}

void Roamer::rescueIfStranded() {
    const auto rect = vf();
    if (!rect)
        return;
    const QRectF frame = m_panel.geometry();
    if (centerOnScreen(frame))
        return;
    m_panel.move(nearestTo(corners(frame.size(), *rect, inset), frame.topLeft()));
    saveOrigin();
}
