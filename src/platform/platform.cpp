// SPDX-License-Identifier: MIT
#include "platform/platform.h"

namespace {
Platform& installed() {
    static Platform platform;
    return platform;
}
} // namespace

const Platform& Platform::current() {
    return installed();
}

void Platform::install(const Platform& platform) {
    installed() = platform;
}
