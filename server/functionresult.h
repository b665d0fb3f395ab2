// SPDX-License-Identifier: MIT
#pragma once

#include <nlohmann/json.hpp>

#include <string>

// What one backend function answers: an HTTP status and a JSON body, either the answer the
// app decodes or {"error": "…"}.
struct FunctionResult {
    int status = 200;
    nlohmann::json body;

    static FunctionResult ok(nlohmann::json body);
    static FunctionResult error(int status, const std::string& text);
};
