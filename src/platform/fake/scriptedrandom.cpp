// SPDX-License-Identifier: MIT
#include "platform/fake/scriptedrandom.h"

#include <algorithm>

double ScriptedRandom::uniform(double lo, double hi) {
    const double f = fractions.isEmpty() ? fallback : fractions.takeFirst();
    return lo + (hi - lo) * f;
}

int ScriptedRandom::below(int n) {
    const int v = integers.isEmpty() ? 0 : integers.takeFirst();
    return std::clamp(v, 0, std::max(0, n - 1));
}
