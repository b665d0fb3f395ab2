// SPDX-License-Identifier: MIT
#pragma once

// Seconds since the user's last keyboard or mouse input.
class IdleClock {
public:
    virtual ~IdleClock() = default;
    virtual double secondsSinceLastInput() = 0;
};
