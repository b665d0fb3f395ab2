// SPDX-License-Identifier: MIT
#pragma once

#include <QRectF>

// The pet panel as the controller, the roamer and the cursor reactor move it: frame in the
// model's global space (y up, origin bottom-left).
class PetWindow {
public:
    // The panel's size in logical pixels, the pet view's too: room for the pet and its bubble.
    static constexpr int width = 130;
    static constexpr int height = 92;

    virtual ~PetWindow() = default;
    virtual QRectF geometry() const = 0;
    virtual void move(QPointF origin) = 0;
    // Takes a new size and origin at once (the pet grows or shrinks in place).
    virtual void setFrame(const QRectF& frame) = 0;
    // Shows the window in front without activating the application.
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool isVisible() const = 0;
    // Lets pointer presses through to whatever lies beneath the window (it takes no pointer
    // input at all). False when the desktop cannot do it; the window then stays as it was.
    virtual bool setClickThrough(bool on) = 0;
};
