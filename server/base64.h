// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks), the form in which images
// travel inside the JSON bodies.
class Base64 {
public:
    Base64() = delete;

    // Whether `text` is non-empty, well-formed standard Base64, checked without decoding it.
    static bool isValid(std::string_view text);
    static std::optional<std::string> decode(std::string_view text);
};
