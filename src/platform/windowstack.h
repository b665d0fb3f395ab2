// SPDX-License-Identifier: MIT
#pragma once

#include "platform/stackedwindow.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <optional>

// Where the desktop's windows are, for keeping private ones out of a picture of the screen.
class WindowStack {
public:
    virtual ~WindowStack() = default;
    // The windows shown now (not minimised, on the current workspace), bottom to top; none
    // where the desktop does not tell which windows are open. Where it tells which but not
    // where, their frames are empty (and the order is the desktop's own).
    virtual QCoro::Task<std::optional<QList<StackedWindow>>> windows() = 0;
};
