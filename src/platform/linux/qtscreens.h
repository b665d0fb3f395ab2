// SPDX-License-Identifier: MIT
#pragma once

#include "platform/screens.h"

class QScreen;

// The monitors as Qt sees them (RandR), converted to the model's y-up space. The visible
// frame is Qt's available geometry: the work area left free by panels and docks.
class QtScreens : public Screens {
    Q_OBJECT
public:
    explicit QtScreens(QObject* parent = nullptr);

    QList<ScreenInfo> screens() const override;
    std::optional<ScreenInfo> primaryScreen() const override;

    // Bottom edge of the primary screen in Qt's coordinates: the flip line of the y-up space.
    static double primaryBottom();

private:
    void watch(QScreen* screen);
    static ScreenInfo info(const QScreen* screen);
};
