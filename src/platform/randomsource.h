// SPDX-License-Identifier: MIT
#pragma once

// The one source of randomness, injectable so that "uniform in [90, 125]" is testable.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Uniform in [lo, hi], both ends possible.
    virtual double uniform(double lo, double hi) = 0;
    // Uniform integer in [0, n) for n > 0.
    virtual int below(int n) = 0;
};
