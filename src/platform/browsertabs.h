// SPDX-License-Identifier: MIT
#pragma once

#include "platform/frontwindow.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// Reads the address of a supported browser's front tab. Every failure is "none". A lookup may
// read files; it suspends the caller instead of blocking the thread it was called on.
class BrowserTabs {
public:
    virtual ~BrowserTabs() = default;
    virtual QCoro::Task<std::optional<QString>> frontTabAddress(QString browserId) = 0;
    // Whether `window` (any window, front or not) is a supported browser's private or
    // incognito window, or one that cannot be shown to be an ordinary one.
    virtual QCoro::Task<bool> isPrivateWindow(FrontWindow window) = 0;
};
