// SPDX-License-Identifier: MIT
#pragma once

#include "platform/browsertabs.h"

// Where no browser can be asked: no front-tab address is ever known, and no browser window is
// told apart.
class NoBrowserTabs : public BrowserTabs {
public:
    QCoro::Task<std::optional<QString>> frontTabAddress(QString) override {
        co_return std::nullopt;
    }
    QCoro::Task<bool> isPrivateWindow(FrontWindow) override { co_return false; }
};
