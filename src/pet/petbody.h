// SPDX-License-Identifier: MIT
#pragma once

#include "pet/cursormode.h"

#include <QObject>

// What the pet's movers, the roamer and the cursor reactor, use of the pet: whether it is
// hidden, where it looks, the settling after a trip and the cursor mode.
class PetBody : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool isHidden() const = 0;
    virtual CursorMode cursorMode() const = 0;
    virtual double gazeLean() const = 0;
    // Turns the gaze toward a side: negative left, positive right, clamped to -1…1; 0 looks
    // straight ahead.
    virtual void setGaze(double x) = 0;
    // Plays the short settling animation after a trip.
    virtual void settle() = 0;

Q_SIGNALS:
    void cursorModeChanged();
};
