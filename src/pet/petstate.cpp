// SPDX-License-Identifier: MIT
#include "pet/petstate.h"

#include "characters/characters.h"
#include "pet/petanimationresolver.h"
#include "pet/sprites.h"
#include "platform/randomsource.h"
#include "platform/trace.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {

const char* const patTexts[] = {"\u2661", "hehe", "hi!!", "prrr \u2661", ":3"};

} // namespace

PetState::PetState(const QString& character, bool selfDriven, Scheduler& scheduler,
                   RandomSource& random, Characters& characters, Sprites& sprites, QObject* parent)
    : PetBody(parent)
    , m_scheduler(scheduler)
    , m_random(random)
    , m_characters(characters)
    , m_sprites(sprites)
    , m_character(character)
    , m_selfDriven(selfDriven)
    , m_animator(scheduler) {}

PetState::~PetState() = default;

void PetState::start() {
    restartMoodClip();
    scheduleBlink();
}

void PetState::changeMood(Mood mood, bool announce) {
    if (mood == m_mood)
        return;
    const Mood old = m_mood;
    setMood(mood);
    if (m_behavior == Behavior::sit) {
        const auto blink = m_sprites.raw(m_character, QStringLiteral("blink"));
        const auto image = moodImage();
        // Napping drops straight into the idle clip; other changes close the eyes first.
        if (mood != Mood::idle && blink && image)
            m_animator.play(QStringLiteral("swap"), {*blink, *image}, 9, false, false,
                            [this] { restartMoodClip(); });
        else
            restartMoodClip();
    }
    if (!m_isHidden && (announce || old == Mood::idle || mood == Mood::idle))
        showBubble(Moods::randomCaption(mood, m_random), 2.6);
}

void PetState::greet() {
    showBubble(QStringLiteral("hi! i'm Quib \U0001F431"), 4.5);
}

void PetState::showBubble(const QString& text, double seconds) {
    setBubble(text);
    m_bubbleTimer = m_scheduler.after(seconds, [this] { setBubble(QString()); });
}

void PetState::pat() {
    m_behavior = Behavior::purr;
    ++m_patPulse;
    TAMSEL_TRACE() << "PetState.patPulse = " << m_patPulse;
    Q_EMIT patPulseChanged();
    showBubble(QString::fromUtf8(patTexts[m_random.below(5)]), 1.8);
    const PetAnimationEvent patted{
        PetEventKind(QStringLiteral("user.pat")), {}, m_scheduler.wallTime()};
    if (const auto clip = m_sprites.clip(m_character, PetAnimationResolver::states(patted)))
        m_animator.play(*clip, true);
    const qint64 p = m_patPulse;
    m_scheduler.afterGuarded(this, 1.3, [this, p] {
        if (m_behavior == Behavior::purr && m_patPulse == p) {
            m_behavior = Behavior::sit;
            restartMoodClip();
        }
    });
    if (m_selfDriven)
        clearChipkoo(m_clingEpoch);
}

void PetState::peek() {
    const QString label =
        m_mood == Mood::meeting ? QStringLiteral("in a meeting") : Moods::label(m_mood).toLower();
    showBubble(label + QLatin1Char(' ') + Moods::emoji(m_mood), 2.0);
}

void PetState::setGaze(double x) {
    double target = 0;
    if (m_behavior == Behavior::sit && m_mood != Mood::idle)
        target = std::clamp(x, -1.0, 1.0);
    if (std::abs(target - m_gazeLean) > 0.03) {
        m_gazeLean = target;
        TAMSEL_TRACE() << "PetState.gazeLean = " << m_gazeLean;
        Q_EMIT gazeLeanChanged();
    }
}

void PetState::perk() {
    if (m_behavior != Behavior::sit || m_mood == Mood::idle)
        return;
    ++m_perkPulse;
    TAMSEL_TRACE() << "PetState.perkPulse = " << m_perkPulse;
    Q_EMIT perkPulseChanged();
    playTransition(QStringLiteral("perk"), 11);
}

void PetState::look() {
    ++m_lookPulse;
    TAMSEL_TRACE() << "PetState.lookPulse = " << m_lookPulse;
    Q_EMIT lookPulseChanged();
}

void PetState::settle() {
    if (m_behavior != Behavior::sit || m_mood == Mood::idle)
        return;
    playTransition(QStringLiteral("settle"), 9);
}

void PetState::enterChipkoo() {
    if (m_cursorMode == CursorMode::chipkoo)
        return;
    ++m_clingEpoch;
    setCursorMode(CursorMode::chipkoo);
    showBubble(QStringLiteral("hold tight! pat me to let go \U0001FAF6"), 3.5);
}

void PetState::clearChipkoo(qint64 epoch) {
    if (!m_selfDriven || m_cursorMode != CursorMode::chipkoo || epoch != m_clingEpoch)
        return;
    ++m_clingEpoch;
    setCursorMode(CursorMode::neutral);
}

void PetState::setCursorMode(CursorMode mode) {
    if (mode == m_cursorMode)
        return;
    m_cursorMode = mode;
    TAMSEL_TRACE() << "PetState.cursorMode = " << CursorModes::rawValue(mode);
    Q_EMIT cursorModeChanged();
}

void PetState::setMood(Mood mood) {
    if (mood == m_mood)
        return;
    m_mood = mood;
    TAMSEL_TRACE() << "PetState.mood = " << Moods::rawValue(mood);
    Q_EMIT moodChanged();
}

void PetState::setBubble(const QString& text) {
    if (text == m_bubble && text.isNull() == m_bubble.isNull())
        return;
    m_bubble = text;
    TAMSEL_TRACE() << "PetState.bubble = " << (text.isNull() ? QStringLiteral("none") : text);
    Q_EMIT bubbleChanged();
}

std::optional<QImage> PetState::moodImage() const {
    return m_sprites.image(m_character, Moods::rawValue(m_mood));
}

std::optional<QImage> PetState::blinkFrame() const {
    if (auto own = m_sprites.raw(m_character, Moods::rawValue(m_mood) + QStringLiteral("-blink")))
        return own;
    if (m_mood == Mood::neutral)
        return m_sprites.raw(m_character, QStringLiteral("blink"));
    return std::nullopt;
}

std::optional<PetAnimationClip> PetState::moodClip() const {
    const QDateTime now = m_scheduler.wallTime();
    const auto states = PetAnimationResolver::states(PetAnimationResolver::event(m_mood, now));
    if (auto clip = m_sprites.clip(m_character, states))
        return clip;
    if (m_mood != Mood::neutral) {
        const auto neutral = PetAnimationResolver::event(Mood::neutral, now);
        if (auto clip = m_sprites.clip(m_character, PetAnimationResolver::states(neutral)))
            return clip;
    }
    if (m_character != QLatin1String("cat"))
        return m_sprites.clip(QStringLiteral("cat"), states);
    return std::nullopt;
}

void PetState::restartMoodClip() {
    if (const auto clip = moodClip())
        m_animator.play(*clip);
}

void PetState::playTransition(const QString& name, double fps) {
    const auto blink = blinkFrame();
    const auto image = moodImage();
    if (blink && image)
        m_animator.play(name, {*blink, *image}, fps, false);
}

void PetState::scheduleBlink() {
    m_blinkTimer = m_scheduler.after(m_random.uniform(3.0, 6.5), [this] {
        // Asleep or vibing, the eyes stay as they are.
        if (m_behavior == Behavior::sit && m_mood != Mood::idle && m_mood != Mood::vibing)
            playTransition(QStringLiteral("blink"), 8);
        scheduleBlink();
    });
}

void PetState::refreshCharacter() {
    m_character = m_characters.currentId();
    m_behavior = Behavior::sit;
    restartMoodClip();
}
