// SPDX-License-Identifier: MIT
#include "server/functionresult.h"

FunctionResult FunctionResult::ok(nlohmann::json body) {
    return {200, std::move(body)};
}

FunctionResult FunctionResult::error(int status, const std::string& text) {
    return {status, nlohmann::json{{"error", text}}};
}
