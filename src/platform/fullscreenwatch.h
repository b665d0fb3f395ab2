// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QRectF>

#include <optional>

// Whether the active window fills its monitor (a video, a game, slides), in the model's
// global space (y up). changed() fires only when that answer changes; nothing is polled.
class FullscreenWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The active window's frame while it is fullscreen; none otherwise.
    virtual std::optional<QRectF> activeFullscreenFrame() const = 0;

Q_SIGNALS:
    void changed();
};
