// SPDX-License-Identifier: MIT
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// Every text the model server is sent besides the app's own data, in one place to read and
// adjust: the instructions of each function, the JSON schema its answer must follow, and
// how the app's data is laid out for the model.
class Prompts {
public:
    Prompts() = delete;

    static const std::string& planInstructions();
    static const nlohmann::json& planSchema();
    static std::string planRequest(const std::string& utterance,
                                   const std::vector<std::string>& memory, int hour);

    static const std::string& observeInstructions();
    static const nlohmann::json& observeSchema();
    static std::string observeRequest(const std::string& app, long long secondsInApp, int hour,
                                      const std::string& lastNudge,
                                      const std::vector<std::string>& memory);

    static const std::string& checkinInstructions();
    static const nlohmann::json& checkinSchema();
    static std::string checkinRequest(const std::string& kind, int hour,
                                      const std::vector<std::string>& memory);
};
