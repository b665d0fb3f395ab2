// SPDX-License-Identifier: MIT
#pragma once

#include "pet/animator.h"
#include "pet/cursormode.h"
#include "pet/mood.h"
#include "pet/petbody.h"
#include "platform/scheduler.h"

#include <QObject>
#include <QString>

#include <optional>

class Characters;
class RandomSource;
class Sprites;

// The pet's observable state: what the view draws and reacts to, and how the pet shows a new
// mood, a pat, a perk or a settle. `MoodSampler` decides the mood.
class PetState : public PetBody {
    Q_OBJECT
    Q_PROPERTY(Mood mood READ mood NOTIFY moodChanged)
    Q_PROPERTY(CursorMode cursorMode READ cursorMode WRITE setCursorMode NOTIFY cursorModeChanged)
    // Null when no bubble is shown.
    Q_PROPERTY(QString bubble READ bubble NOTIFY bubbleChanged)
    Q_PROPERTY(qint64 patPulse READ patPulse NOTIFY patPulseChanged)
    Q_PROPERTY(double gazeLean READ gazeLean NOTIFY gazeLeanChanged)
    Q_PROPERTY(qint64 perkPulse READ perkPulse NOTIFY perkPulseChanged)
    // Counts the pictures of the screen taken; the view shows a camera at each.
    Q_PROPERTY(qint64 lookPulse READ lookPulse NOTIFY lookPulseChanged)

public:
    enum class Behavior { sit, purr };

    // A self-driven pet is the app's own, its mood sampled and a pat letting go of the pointer.
    PetState(const QString& character, bool selfDriven, Scheduler& scheduler, RandomSource& random,
             Characters& characters, Sprites& sprites, QObject* parent = nullptr);
    ~PetState() override;

    Mood mood() const { return m_mood; }
    CursorMode cursorMode() const override { return m_cursorMode; }
    void setCursorMode(CursorMode mode);
    QString bubble() const { return m_bubble; }
    qint64 patPulse() const { return m_patPulse; }
    double gazeLean() const override { return m_gazeLean; }
    qint64 perkPulse() const { return m_perkPulse; }
    qint64 lookPulse() const { return m_lookPulse; }

    qint64 clingEpoch() const { return m_clingEpoch; }
    QString character() const { return m_character; }
    bool selfDriven() const { return m_selfDriven; }
    Animator& animator() { return m_animator; }
    bool isHidden() const override { return m_isHidden; }
    void setHidden(bool hidden) { m_isHidden = hidden; }
    Behavior behavior() const { return m_behavior; }

    // Starts the mood's clip and the blinking.
    void start();
    // Takes a mood without a word, as the first look at start does.
    void setMood(Mood mood);
    // Moves into a later sample's mood: the eyes close into it (a nap drops straight into the
    // idle clip), and a caption says so when announced, or on napping and on waking.
    void changeMood(Mood mood, bool announce);
    void greet();
    void showBubble(const QString& text, double seconds);
    void pat();
    // The small jump when the user switches applications.
    void perk();
    // A picture of the screen was just taken for "Remember my day".
    void look();
    void peek();
    void setGaze(double x) override;
    void settle() override;
    void enterChipkoo();
    void clearChipkoo(qint64 epoch);
    // Wears the registry's current character and restarts the mood clip; the app calls it
    // when Characters::quibCharacterChanged fires.
    void refreshCharacter();

Q_SIGNALS:
    void moodChanged();
    void bubbleChanged();
    void patPulseChanged();
    void gazeLeanChanged();
    void perkPulseChanged();
    void lookPulseChanged();

private:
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
    Characters& m_characters;
    Sprites& m_sprites;
    Mood m_mood = Mood::neutral;
    CursorMode m_cursorMode = CursorMode::neutral;
    qint64 m_clingEpoch = 0;
    QString m_bubble;
    qint64 m_patPulse = 0;
    double m_gazeLean = 0;
    qint64 m_perkPulse = 0;
    qint64 m_lookPulse = 0;
    QString m_character;
    const bool m_selfDriven;
    Animator m_animator;
    bool m_isHidden = false;
    Behavior m_behavior = Behavior::sit;
    Timer m_bubbleTimer;
    Timer m_blinkTimer;
};
