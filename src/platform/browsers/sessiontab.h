// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The current page of one tab in a browser's saved session. Held in memory only.
struct SessionTab {
    QString url;
    QString title;
    bool selected = false;      // the selected tab of its window
    bool inFrontWindow = false; // its window is the browser's active one
    friend bool operator==(const SessionTab&, const SessionTab&) = default;
};
