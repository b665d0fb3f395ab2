// SPDX-License-Identifier: MIT
#pragma once

// Ending the run, and starting over as a new copy.
class Lifecycle {
public:
    virtual ~Lifecycle() = default;
    virtual void terminate() = 0;
    // Starts a new copy that waits until this one has gone, then ends this one.
    virtual void relaunch() = 0;
};
