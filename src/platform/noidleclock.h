// SPDX-License-Identifier: MIT
#pragma once

#include "platform/idleclock.h"

// Where the desktop cannot tell how long the user has been away: always present.
class NoIdleClock : public IdleClock {
public:
    double secondsSinceLastInput() override { return 0; }
};
