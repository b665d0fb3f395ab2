// SPDX-License-Identifier: MIT
#pragma once

#include "platform/browsertabs.h"

// Where no browser can be asked: no front-tab address is ever known.
class NoBrowserTabs : public BrowserTabs {
public:
    QCoro::Task<std::optional<QString>> frontTabAddress(QString) override {
        co_return std::nullopt;
    }
};
