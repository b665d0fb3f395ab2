// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>

#include <optional>

// One monitor, in the global space of the model: points, y growing upward, origin at the
// bottom-left of the primary screen. The visible frame leaves out panels and docks.
struct ScreenInfo {
    QString name;
    QRectF frame;
    QRectF visibleFrame;
    friend bool operator==(const ScreenInfo&, const ScreenInfo&) = default;
};

class Screens : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QList<ScreenInfo> screens() const = 0;
    // The primary screen; none when no screen is attached.
    virtual std::optional<ScreenInfo> mainScreen() const = 0;

Q_SIGNALS:
    // Screens were added, removed, moved or resized, or their visible frames changed.
    void screenParametersChanged();
};
