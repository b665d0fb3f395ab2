// SPDX-License-Identifier: MIT
#pragma once

#include <QUuid>

// One heart that floats up from a pat: its horizontal place, its size and when it was born.
struct Heart {
    QUuid id;
    double dx = 0;
    double scale = 1;
    double born = 0;
    friend bool operator==(const Heart&, const Heart&) = default;
};
