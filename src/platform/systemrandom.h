// SPDX-License-Identifier: MIT
#pragma once

#include "platform/randomsource.h"

class SystemRandom : public RandomSource {
public:
    double uniform(double lo, double hi) override;
    int below(int n) override;
};
