// SPDX-License-Identifier: MIT
#pragma once

#include "pet/animator.h"
#include "pet/cursormode.h"
#include "pet/localcontextservice.h"
#include "pet/mood.h"
#include "platform/scheduler.h"
#include "platform/workspace.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

class BrowserTabs;
class Characters;
class IdleClock;
class RandomSource;
class Sprites;

// The pet's observable state: what the view draws and reacts to, and the rules that decide
// the mood from what the user is doing.
class PetState : public QObject {
    Q_OBJECT
    Q_PROPERTY(Mood mood READ mood NOTIFY moodChanged)
    Q_PROPERTY(CursorMode cursorMode READ cursorMode WRITE setCursorMode NOTIFY cursorModeChanged)
    // Null when no bubble is shown.
    Q_PROPERTY(QString bubble READ bubble NOTIFY bubbleChanged)
    Q_PROPERTY(qint64 patPulse READ patPulse NOTIFY patPulseChanged)
    Q_PROPERTY(double gazeLean READ gazeLean NOTIFY gazeLeanChanged)
    Q_PROPERTY(qint64 perkPulse READ perkPulse NOTIFY perkPulseChanged)

public:
    enum class Behavior { sit, purr };

    // Naps after two idle minutes; the quick nap is for trying it out.
    static constexpr double napAfter = 120.0;
    static constexpr double quickNapAfter = 7.0;

    PetState(const QString& character, bool selfDriven, Scheduler& scheduler, RandomSource& random,
             Workspace& workspace, IdleClock& idle, BrowserTabs& browserTabs,
             Characters& characters, Sprites& sprites, double idleThreshold = napAfter,
             QObject* parent = nullptr);
    ~PetState() override;

    Mood mood() const { return m_mood; }
    CursorMode cursorMode() const { return m_cursorMode; }
    void setCursorMode(CursorMode mode);
    QString bubble() const { return m_bubble; }
    qint64 patPulse() const { return m_patPulse; }
    double gazeLean() const { return m_gazeLean; }
    qint64 perkPulse() const { return m_perkPulse; }

    qint64 clingEpoch() const { return m_clingEpoch; }
    QString character() const { return m_character; }
    bool selfDriven() const { return m_selfDriven; }
    Animator& animator() { return m_animator; }
    bool isHidden() const { return m_isHidden; }
    void setHidden(bool hidden) { m_isHidden = hidden; }
    Behavior behavior() const { return m_behavior; }
    double idleThreshold() const { return m_idleThreshold; }

    void start();
    void showBubble(const QString& text, double seconds);
    void pat();
    void peek();
    void setGaze(double x);
    void settle();
    void enterChipkoo();
    void clearChipkoo(qint64 epoch);
    // Wears the registry's current character and restarts the mood clip; the app calls it
    // when Characters::quibCharacterChanged fires.
    void refreshCharacter();

    static constexpr double tickInterval = 5.0;

Q_SIGNALS:
    void moodChanged();
    void cursorModeChanged();
    void bubbleChanged();
    void patPulseChanged();
    void gazeLeanChanged();
    void perkPulseChanged();

private:
    QCoro::Task<> startSampling();
    // False when a newer sample took over while the browser was asked (or the state is gone).
    QCoro::Task<bool> evaluate(bool announce);
    QCoro::Task<> appActivated(RunningApplication app);
    void perk();
    void setMood(Mood mood);
    void setBubble(const QString& text);
    std::optional<QImage> moodImage() const;
    std::optional<QImage> blinkFrame() const;
    std::optional<PetAnimationClip> moodClip() const;
    void restartMoodClip();
    // Plays a two-frame transition (blink frame, mood image) when the character has both.
    void playTransition(const QString& name, double fps);
    void scheduleBlink();

    Scheduler& m_scheduler;
    RandomSource& m_random;
    Workspace& m_workspace;
    IdleClock& m_idle;
    Characters& m_characters;
    Sprites& m_sprites;
    Mood m_mood = Mood::neutral;
    CursorMode m_cursorMode = CursorMode::neutral;
    qint64 m_clingEpoch = 0;
    QString m_bubble;
    qint64 m_patPulse = 0;
    double m_gazeLean = 0;
    qint64 m_perkPulse = 0;
    QString m_character;
    const bool m_selfDriven;
    Animator m_animator;
    bool m_isHidden = false;
    Behavior m_behavior = Behavior::sit;
    const double m_idleThreshold;
    Timer m_tickTimer;
    Timer m_bubbleTimer;
    Timer m_blinkTimer;
    Mood m_frontMood = Mood::neutral;
    std::optional<QString> m_frontAppId;
    LocalContextService m_localContext;
    // Browser lookups complete later: each sample takes a number, and only the newest one may
    // decide. Ticks wait while it is still asking.
    quint64 m_sample = 0;
    bool m_sampling = false;
};
