// SPDX-License-Identifier: MIT
#pragma once

#include <cstdlib>
#include <memory>

// An xcb reply, freed with the handle.
template <typename T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
XcbReply<T> reply(T* r) {
    return XcbReply<T>(r, &std::free);
}
