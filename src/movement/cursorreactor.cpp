// SPDX-License-Identifier: MIT
#include "movement/cursorreactor.h"

#include "movement/screengeometry.h"
#include "pet/petbody.h"
#include "platform/petwindow.h"
#include "platform/pointer.h"
#include "platform/screens.h"

#include <algorithm>
#include <cmath>

namespace {

double length(QPointF v) {
    return std::hypot(v.x(), v.y());
}

// The gaze is a slow spring: ten fresh locations a second are all it can show. A chase
// steers by the pointer on every step, so it hears from it more often.
double reportInterval(CursorMode mode) {
    return mode == CursorMode::neutral ? 0.1 : 1.0 / 30;
}

} // namespace

CursorReactor::CursorReactor(PetWindow& panel, PetBody& state, std::function<bool()> isEnabled,
                             Scheduler& scheduler, Pointer& pointer, Screens& screens,
                             QObject* parent)
    : QObject(parent)
    , m_panel(panel)
    , m_state(state)
    , m_scheduler(scheduler)
    , m_pointer(pointer)
    , m_screens(screens)
    , m_isEnabled(std::move(isEnabled))
    , m_lastTime(scheduler.now())
    , m_cursor(pointer.freshLocation()) {
    connect(&m_state, &PetBody::cursorModeChanged, this, [this] { setMode(m_state.cursorMode()); });
    setMode(m_state.cursorMode());
}

CursorReactor::~CursorReactor() {
    if (m_monitoring)
        m_pointer.setMonitoring(false);
}

void CursorReactor::start() {
    if (m_monitoring)
        return;
    m_monitoring = true;
    connect(&m_pointer, &Pointer::moved, this, &CursorReactor::onMouse);
    connect(&m_pointer, &Pointer::lost, this, &CursorReactor::onLost);
    m_pointer.setReportInterval(reportInterval(m_mode));
    m_pointer.setMonitoring(true);
    updateSilenceChecks();
}

void CursorReactor::onMouse(QPointF location) {
    m_cursor = location;
    if (m_isEnabled()) {
        const QPointF centre = m_panel.geometry().center();
        const double dx = location.x() - centre.x();
        m_state.setGaze(length(location - centre) < 280 ? dx / 160 : 0);
    }
    ensureRunning();
    updateSilenceChecks();
}

void CursorReactor::onLost() {
    // Out of sight, the pointer may be anywhere: the pet settles rather than chase or gaze at
    // where it was. A step still running only lets the velocity die away.
    m_cursor.reset();
    m_state.setGaze(0);
    updateSilenceChecks();
}

void CursorReactor::updateSilenceChecks() {
    // A pointer that leaves unseen would leave the pet leaning toward, or chasing, where it
    // was; in neutral with the gaze straight ahead nothing depends on it.
    if (m_monitoring)
        m_pointer.setSilenceChecks(m_mode != CursorMode::neutral || m_state.gazeLean() != 0);
}

void CursorReactor::setMode(CursorMode mode) {
    if (mode == m_mode)
        return;
    m_mode = mode;
    if (m_monitoring)
        m_pointer.setReportInterval(reportInterval(mode));
    if (mode == CursorMode::neutral)
        m_state.setGaze(0);
    ensureRunning();
    updateSilenceChecks();
}

void CursorReactor::ensureRunning() {
    if (m_running)
        return;
    // In neutral the timer only lets a leftover velocity die away.
    if (m_mode == CursorMode::neutral && !(length(m_vel) > m_cfg.restEpsilon))
        return;
    m_running = true;
    m_lastTime = m_scheduler.now();
    m_link = m_scheduler.every(1.0 / 60, [this] { step(); });
}

void CursorReactor::suspend() {
    m_link.reset();
    m_running = false;
    m_vel = QPointF();
}

QRectF CursorReactor::bounds() const {
    // Clinging follows the pointer onto whatever screen it is on.
    if (m_mode == CursorMode::chipkoo && m_cursor) {
        for (const ScreenInfo& screen : m_screens.screens())
            if (ScreenGeometry::mouseInRect(*m_cursor, screen.geometry))
                return screen.availableGeometry;
    }
    if (const auto screen = ScreenGeometry::screenOf(m_panel.geometry(), m_screens))
        return screen->availableGeometry;
    if (const auto main = m_screens.primaryScreen())
        return main->availableGeometry;
    return QRectF(0, 0, 0, 0);
}

void CursorReactor::step() {
    if (!m_isEnabled()) {
        m_state.setGaze(0);
        suspend();
        updateSilenceChecks();
        return;
    }
    // The pointer's news rides on this step rather than waking the process once more.
    m_pointer.reportDue();
    const double now = m_scheduler.now();
    // Tolerate late or early timers: a stall integrates at most one 30 Hz frame.
    const double dt = std::clamp(now - m_lastTime, 1.0 / 240, 1.0 / 30);
    m_lastTime = now;

    const QRectF area = bounds();
    const QRectF frame = m_panel.geometry();
    const auto target = m_cursor ? CursorMotion::target(m_mode, frame.topLeft(), frame.size(),
                                                        *m_cursor, area, m_cfg)
                                 : std::nullopt;
    if (!target) {
        m_vel *= m_cfg.damping;
        if (length(m_vel) < m_cfg.restEpsilon)
            suspend();
        return;
    }
    const QPointF d = *target - frame.topLeft();
    m_vel = m_cfg.damping * (m_vel + dt * m_cfg.stiffness * d);
    const double speed = length(m_vel) / dt;
    if (speed > m_cfg.maxSpeed)
        m_vel *= m_cfg.maxSpeed / speed;
    const double x =
        std::min(std::max(frame.x() + m_vel.x(), area.left()), area.right() - frame.width());
    const double y =
        std::min(std::max(frame.y() + m_vel.y(), area.top()), area.bottom() - frame.height());
    // A move of less than half a pixel would not show, but still costs the window system a
    // round of events.
    const bool moves = std::abs(x - frame.x()) >= 0.5 || std::abs(y - frame.y()) >= 0.5;
    if (moves) {
        m_panel.move(QPointF(x, y));
        if (m_onActiveMove)
            m_onActiveMove();
    }
    // Within a pixel of the target, a slow pet that did not move never will: it rests.
    const double near = moves ? m_cfg.restEpsilon : 1;
    if (length(d) < near && length(m_vel) < m_cfg.restEpsilon)
        suspend();
}
