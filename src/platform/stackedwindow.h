// SPDX-License-Identifier: MIT
#pragma once

#include "platform/workspace.h"

#include <QRect>
#include <QString>

// A window the desktop shows now, as "Remember my day" needs it to keep private windows out
// of a picture.
struct StackedWindow {
    // Frame included, in the desktop's pixels: y down from the top-left of the whole
    // desktop, the space pictures are taken in. Empty where the desktop tells which windows
    // are open but not where.
    QRect frame;
    RunningApplication app; // as Workspace names it, with the window's pid
    QString title;
    bool active = false; // the window in front
    friend bool operator==(const StackedWindow&, const StackedWindow&) = default;
};
