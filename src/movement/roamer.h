// SPDX-License-Identifier: MIT
#pragma once

#include "platform/scheduler.h"

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <limits>
#include <optional>

class IdleClock;
class PetBody;
class PetWindow;
class Pointer;
class RandomSource;
class Screens;
class SettingsStore;

// Makes the pet wander about its screen on its own: every 90–125 s a short trip (corner hop,
// wander, edge cling, a peek from off the edge) or, when the user is away, a drift to the
// nearest corner to doze. It keeps out of the way of drags, the hidden pet, calm mode and
// the pointer reactions.
class Roamer : public QObject {
    Q_OBJECT

public:
    // `fast` makes a trip every few seconds instead of every minute or two, for trying it out.
    Roamer(PetWindow& panel, PetBody& state, Scheduler& scheduler, RandomSource& random,
           IdleClock& idle, Screens& screens, Pointer& pointer, SettingsStore& settings,
           bool fast = false, QObject* parent = nullptr);
    ~Roamer() override;

    bool dragging() const { return m_dragging; }
    void setDragging(bool dragging) { m_dragging = dragging; }
    bool calmMode() const { return m_calmMode; }
    // Turning calm mode on (even again) stops all motion and brings a stranded pet back.
    void setCalmMode(bool calm);
    bool gliding() const { return m_gliding; }
    // When the pointer reaction last moved the pet, in the scheduler's monotonic seconds.
    void setLastCursorReaction(double seconds) { m_lastCursorReaction = seconds; }

    void scheduleNextMove();
    // Stops any glide and any pending return from a peek, where the pet stands.
    void cancelGlide();
    void rescueIfStranded();
    // Remembers where the pet stands, for the next launch: where the user left it, and
    // where a trip ended unless that is a peek (its centre off every screen).
    void rememberOrigin();
    void saveOrigin();

    static constexpr double inset = 18;
    // Where the pet's place is remembered, as "{x, y}".
    static inline const QString posKey = QStringLiteral("tamsel.petOrigin");

private:
    void tick();
    void glide(QPointF target, double duration, double lean, std::function<void()> then);
    void glideStep();
    std::optional<QRectF> vf() const;
    static QList<QPointF> corners(QSizeF size, const QRectF& rect, double inset);
    bool centerOnScreen(const QRectF& frame) const;
    void dozeDrift();
    void cornerHop();
    void wander();
    void edgeCling();
    void offScreenPeek();
    void returnFromPeek(bool right, double width, const QRectF& home);

    PetWindow& m_panel;
    PetBody& m_state;
    Scheduler& m_scheduler;
    RandomSource& m_random;
    IdleClock& m_idle;
    Screens& m_screens;
    Pointer& m_pointer;
    SettingsStore& m_settings;
    const bool m_fast;
    bool m_dragging = false;
    bool m_calmMode = false;
    Timer m_glideTimer;
    QPointF m_glideStart;
    QPointF m_glideTarget;
    double m_glideT0 = 0;
    double m_glideDur = 1.0;
    std::function<void()> m_glideDone;
    bool m_gliding = false;
    Timer m_moveTimer;
    Timer m_peekTimer;
    double m_lastCursorReaction = -std::numeric_limits<double>::infinity();
};
