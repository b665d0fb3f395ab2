// SPDX-License-Identifier: MIT
#include "platform/systemrandom.h"

#include <QRandomGenerator>

double SystemRandom::uniform(double lo, double hi) {
    return lo + (hi - lo) * QRandomGenerator::global()->generateDouble();
}

int SystemRandom::below(int n) {
    return n <= 0 ? 0 : static_cast<int>(QRandomGenerator::global()->bounded(n));
}
