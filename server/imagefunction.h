// SPDX-License-Identifier: MIT
#pragma once

#include "server/backendfunction.h"

#include <string_view>
#include <utility>
#include <vector>

// generate-image: draws a new picture from a photo or an earlier picture and a prompt,
// through the model server's image edits, answered as {"b64_json": "…"}.
class ImageFunction : public BackendFunction {
public:
    ImageFunction(const UpstreamClient& upstream, std::string model,
                  std::chrono::milliseconds timeout);

    std::string name() const override { return "generate-image"; }
    std::optional<FunctionResult> check(const nlohmann::json& request) const override;
    FunctionResult call(const nlohmann::json& request) const override;

    // "image/png", "image/jpeg" or "image/webp" from the first bytes; empty otherwise.
    static std::string imageType(std::string_view bytes);

    struct Part {
        std::string name;
        std::string value;
        std::string fileName;    // empty for a plain field
        std::string contentType; // of a file part
    };
    // A multipart/form-data body of `parts` with a boundary that none of them contains.
    static std::pair<std::string, std::string> multipart(const std::vector<Part>& parts);

private:
    const UpstreamClient& m_upstream;
    std::string m_model;
    std::chrono::milliseconds m_timeout;
};
