// SPDX-License-Identifier: MIT
#pragma once

#include "platform/browsertabs.h"

// Where no browser can be asked: no front-tab address is ever known.
class NoBrowserTabs : public BrowserTabs {
public:
    std::optional<QString> frontTabAddress(const QString&) override { return std::nullopt; }
};
