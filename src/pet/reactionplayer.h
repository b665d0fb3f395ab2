// SPDX-License-Identifier: MIT
#pragma once

#include "pet/animatedvalue.h"
#include "pet/mood.h"
#include "pet/reactiondances.h"

#include <QObject>

#include <functional>

class Scheduler;

// Plays the little dance of a mood when the pointer moves onto the pet, and settles the pet
// back to rest. A dance's later steps run on time even when the pointer has left meanwhile.
class ReactionPlayer : public QObject {
    Q_OBJECT

public:
    // `onChange` runs after every change of the dance, so the view shows it.
    ReactionPlayer(Scheduler& scheduler, std::function<void()> onChange, QObject* parent = nullptr);

    void play(Mood mood);
    void settle();

    // The dance at `now`: a turn in degrees, an offset in logical pixels and a scale.
    double rot(double now) const { return m_rot.value(now); }
    double x(double now) const { return m_x.value(now); }
    double y(double now) const { return m_y.value(now); }
    double scale(double now) const { return m_scale.value(now); }
    bool isMoving(double now) const;

private:
    void apply(const ReactionStep& step);
    AnimatedValue& value(ReactionStep::Prop prop);

    Scheduler& m_scheduler;
    std::function<void()> m_onChange;
    AnimatedValue m_rot{0, 0.05};
    AnimatedValue m_x{0, 0.02};
    AnimatedValue m_y{0, 0.02};
    AnimatedValue m_scale{1, 0.0005};
};
