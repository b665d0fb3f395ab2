// SPDX-License-Identifier: MIT
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

// Reads JSON text into a nlohmann::json value through simdjson, which takes a body that is
// mostly one long Base64 string (a screenshot, a photo) an order of magnitude faster than
// nlohmann's own parser. Same rules: one value, UTF-8, nothing after it but white space.
class JsonReader {
public:
    JsonReader() = delete;

    // None when `text` is not well-formed JSON.
    static std::optional<nlohmann::json> parse(std::string_view text);
};
