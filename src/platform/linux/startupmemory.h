// SPDX-License-Identifier: MIT
#pragma once

// Start-up builds and drops a good deal (fonts, the first sprites and bubble, the session
// bus's introspection); the C library keeps what was freed in the middle of its heap for the
// next allocation. A pet that then runs for hours gives it back once.
class StartupMemory {
public:
    static constexpr double settleSeconds = 10;

    static void release();
};
