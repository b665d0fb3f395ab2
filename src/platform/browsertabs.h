// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

// Reads the address of a supported browser's front tab. Every failure is "none".
class BrowserTabs {
public:
    virtual ~BrowserTabs() = default;
    virtual std::optional<QString> frontTabAddress(const QString& browserId) = 0;
};
