// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// Reads the address of a supported browser's front tab. Every failure is "none". A lookup may
// read files; it suspends the caller instead of blocking the thread it was called on.
class BrowserTabs {
public:
    virtual ~BrowserTabs() = default;
    virtual QCoro::Task<std::optional<QString>> frontTabAddress(QString browserId) = 0;
};
