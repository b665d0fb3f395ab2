// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The active window as the browser-address reader needs it.
struct FrontWindow {
    QString appId; // as in RunningApplication::appId
    QString title;
    qint64 pid = 0;
    friend bool operator==(const FrontWindow&, const FrontWindow&) = default;
};
