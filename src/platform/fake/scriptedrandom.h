// SPDX-License-Identifier: MIT
#pragma once

#include "platform/randomsource.h"

#include <QList>

// Test randomness. uniform() hands out the queued fractions in [0, 1] (mapped onto the
// asked range), then `fallback`; below() hands out the queued integers, then 0.
class ScriptedRandom : public RandomSource {
public:
    double uniform(double lo, double hi) override;
    int below(int n) override;

    QList<double> fractions;
    QList<int> integers;
    double fallback = 0.5;
};
