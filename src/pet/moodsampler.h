// SPDX-License-Identifier: MIT
#pragma once

#include "pet/localcontextservice.h"
#include "pet/mood.h"
#include "platform/scheduler.h"
#include "platform/workspace.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

class BrowserTabs;
class IdleClock;
class PetState;

// Decides the pet's mood from what the user is doing: at start, every five seconds and
// whenever another application comes to the front, it looks at the front application (and a
// browser's page) and at the idle time, and hands the mood to the pet state.
class MoodSampler : public QObject {
    Q_OBJECT

public:
    // Naps after two idle minutes; the quick nap is for trying it out.
    static constexpr double napAfter = 120.0;
    static constexpr double quickNapAfter = 7.0;
    static constexpr double tickInterval = 5.0;

    MoodSampler(PetState& state, Scheduler& scheduler, Workspace& workspace, IdleClock& idle,
                BrowserTabs& browserTabs, double idleThreshold = napAfter,
                QObject* parent = nullptr);
    ~MoodSampler() override;

    double idleThreshold() const { return m_idleThreshold; }

    // Takes the first look, then starts the pet, greets and keeps looking.
    void start();
    // The greeting waits until releaseGreeting(): the app holds it back until the pet's first
    // frame is on the screen, so the bubble and its fonts do not delay that frame.
    void holdGreeting();
    // Greets now if the first look is done, else as soon as it is.
    void releaseGreeting();

private:
    QCoro::Task<> startSampling();
    // False when a newer sample took over while the browser was asked (or the sampler is gone).
    QCoro::Task<bool> evaluate(bool announce);
    QCoro::Task<> appActivated(RunningApplication app);

    PetState& m_state;
    Scheduler& m_scheduler;
    Workspace& m_workspace;
    IdleClock& m_idle;
    const double m_idleThreshold;
    Timer m_tickTimer;
    Mood m_frontMood = Mood::neutral;
    std::optional<QString> m_frontAppId;
    LocalContextService m_localContext;
    // Browser lookups complete later: each sample takes a number, and only the newest one may
    // decide. Ticks wait while it is still asking.
    quint64 m_sample = 0;
    bool m_sampling = false;
    bool m_greetingHeld = false;
    bool m_greetingDue = false;
};
