// SPDX-License-Identifier: MIT
#pragma once

#include "movement/cursormotion.h"
#include "pet/cursormode.h"
#include "platform/scheduler.h"

#include <QObject>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <optional>

class PetBody;
class PetWindow;
class Pointer;
class Screens;

// Makes the pet answer the pointer: its gaze turns toward a nearby pointer in every mode,
// and by cursor mode it comes to it, flees it or clings to it. The motion is a damped
// spring stepped 60 times a second only while the pet moves.
class CursorReactor : public QObject {
    Q_OBJECT

public:
    using Config = CursorMotion::Config;

    // `isEnabled` says whether the reactor may look and move right now.
    CursorReactor(PetWindow& panel, PetBody& state, std::function<bool()> isEnabled,
                  Scheduler& scheduler, Pointer& pointer, Screens& screens,
                  QObject* parent = nullptr);
    ~CursorReactor() override;

    // Called after every step that moved the panel.
    void setOnActiveMove(std::function<void()> onActiveMove) {
        m_onActiveMove = std::move(onActiveMove);
    }
    CursorMode mode() const { return m_mode; }
    bool running() const { return m_running; }

    // Starts watching the pointer over every application's windows.
    void start();
    // Arms the step timer when there is motion to compute.
    void ensureRunning();

private:
    void setMode(CursorMode mode);
    void suspend();
    void onMouse(QPointF location);
    void onLost();
    void updateSilenceChecks();
    void step();
    QRectF bounds() const;

    PetWindow& m_panel;
    PetBody& m_state;
    Scheduler& m_scheduler;
    Pointer& m_pointer;
    Screens& m_screens;
    const Config m_cfg;
    CursorMode m_mode = CursorMode::neutral;
    std::function<bool()> m_isEnabled;
    std::function<void()> m_onActiveMove;
    bool m_monitoring = false;
    Timer m_link;
    double m_lastTime;
    QPointF m_vel;
    // None while no fresh location is known: the pet neither looks nor chases then.
    std::optional<QPointF> m_cursor;
    bool m_running = false;
};
