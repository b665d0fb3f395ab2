// SPDX-License-Identifier: MIT
#pragma once

#include "server/backendfunction.h"

// observe-screen: a one-line observation of a screenshot, sometimes with a nudge and an
// action to offer, answered as {"observation": {observation, shouldNudge, …}}.
class ObserveFunction : public BackendFunction {
public:
    ObserveFunction(const UpstreamClient& upstream, std::string model,
                    std::chrono::milliseconds timeout);

    std::string name() const override { return "observe-screen"; }
    std::optional<FunctionResult> check(const nlohmann::json& request) const override;
    FunctionResult call(const nlohmann::json& request) const override;

    // The observation the app can use, made from what the model answered: the two required
    // members with their types, optional members kept only when they are of a known form.
    static std::optional<nlohmann::json> usableObservation(const nlohmann::json& answer,
                                                           std::string* why);

private:
    const UpstreamClient& m_upstream;
    std::string m_model;
    std::chrono::milliseconds m_timeout;
};
