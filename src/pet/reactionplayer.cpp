// SPDX-License-Identifier: MIT
#include "pet/reactionplayer.h"

#include "platform/scheduler.h"

namespace {

const Spring settleSpring(0.3, 0.6);

} // namespace

ReactionPlayer::ReactionPlayer(Scheduler& scheduler, std::function<void()> onChange,
                               QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_onChange(std::move(onChange)) {}

void ReactionPlayer::play(Mood mood) {
    for (const ReactionStep& step : ReactionDances::steps(mood)) {
        if (step.at == 0)
            apply(step);
        else
            m_scheduler.afterGuarded(this, step.at, [this, step] {
                apply(step);
                m_onChange();
            });
    }
    m_onChange();
}

void ReactionPlayer::settle() {
    const double now = m_scheduler.now();
    m_rot.springTo(0, settleSpring, now);
    m_y.springTo(0, settleSpring, now);
    m_x.springTo(0, settleSpring, now);
    m_scale.springTo(1, settleSpring, now);
    m_onChange();
}

bool ReactionPlayer::isMoving(double now) const {
    return m_rot.isMoving(now) || m_x.isMoving(now) || m_y.isMoving(now) || m_scale.isMoving(now);
}

void ReactionPlayer::apply(const ReactionStep& step) {
    const double now = m_scheduler.now();
    AnimatedValue& v = value(step.prop);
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
        settle();
        break;
    }
}

AnimatedValue& ReactionPlayer::value(ReactionStep::Prop prop) {
    switch (prop) {
    case ReactionStep::Prop::rot:
        return m_rot;
    case ReactionStep::Prop::x:
        return m_x;
    case ReactionStep::Prop::y:
        return m_y;
    case ReactionStep::Prop::scale:
        return m_scale;
    }
    return m_rot;
}
