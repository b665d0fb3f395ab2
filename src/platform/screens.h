// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>

#include <optional>

// One monitor, in the global space of the model: logical pixels, y growing upward, origin at the
// bottom-left of the primary screen. The available geometry leaves out panels and docks.
struct ScreenInfo {
    QString name;
    QRectF geometry;
    QRectF availableGeometry;
    friend bool operator==(const ScreenInfo&, const ScreenInfo&) = default;
};

class Screens : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QList<ScreenInfo> screens() const = 0;
    // The primary screen; none when no screen is attached.
    virtual std::optional<ScreenInfo> primaryScreen() const = 0;

Q_SIGNALS:
    // Screens were added, removed, moved or resized, or their available geometries changed.
    void screensChanged();
};
