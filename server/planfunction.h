// SPDX-License-Identifier: MIT
#pragma once

#include "server/backendfunction.h"

// assistant-plan: one step for what the user typed, the memory digest and the local hour,
// answered as {"schema_version": 2, "plan": {kind, action, args, text}}.
class PlanFunction : public BackendFunction {
public:
    PlanFunction(const UpstreamClient& upstream, std::string model,
                 std::chrono::milliseconds timeout);

    std::string name() const override { return "assistant-plan"; }
    std::optional<FunctionResult> check(const nlohmann::json& request) const override;
    FunctionResult call(const nlohmann::json& request) const override;

    // The plan object the app can use, made from what the model answered: a clarify or
    // respond step with text, or one of the three local actions with its arguments. Null
    // fields are dropped and text is trimmed. None, with the reason, when the answer is of
    // no use.
    static std::optional<nlohmann::json> usablePlan(const nlohmann::json& answer, std::string* why);

private:
    const UpstreamClient& m_upstream;
    std::string m_model;
    std::chrono::milliseconds m_timeout;
};
