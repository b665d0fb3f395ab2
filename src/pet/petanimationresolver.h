// SPDX-License-Identifier: MIT
#pragma once

#include "characters/petanimationevent.h"
#include "characters/petanimationstate.h"
#include "pet/mood.h"

#include <QDateTime>
#include <QList>

// Turns an event or a mood into the animation states to try, best first.
class PetAnimationResolver {
public:
    // Kind "app.mood" with the payload {"mood": <raw value>}.
    static PetAnimationEvent event(Mood mood, const QDateTime& createdAt);
    static QList<PetAnimationState> states(const PetAnimationEvent& event);
    static QList<PetAnimationState> states(Mood mood);

private:
    static QList<PetAnimationState> explicitStates(const QJsonObject& payload);
    static QList<PetAnimationState> unique(const QList<PetAnimationState>& states);
};
