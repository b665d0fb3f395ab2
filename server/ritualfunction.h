// SPDX-License-Identifier: MIT
#pragma once

#include "server/backendfunction.h"

// ritual: the pet's morning greeting or evening check-in from the memory digest, answered as
// {"message": "…"}.
class RitualFunction : public BackendFunction {
public:
    RitualFunction(const UpstreamClient& upstream, std::string model,
                   std::chrono::milliseconds timeout);

    std::string name() const override { return "ritual"; }
    std::optional<FunctionResult> check(const nlohmann::json& request) const override;
    FunctionResult call(const nlohmann::json& request) const override;

private:
    const UpstreamClient& m_upstream;
    std::string m_model;
    std::chrono::milliseconds m_timeout;
};
