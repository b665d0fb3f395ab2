// SPDX-License-Identifier: MIT
#pragma once

#include "server/functionresult.h"
#include "server/upstreamclient.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// One of the four functions under /functions/v1/. The server first asks check(), which
// answers without the model server, then, holding a place of the concurrency bound, call().
class BackendFunction {
public:
    virtual ~BackendFunction() = default;

    // The name under /functions/v1/, e.g. "assistant-plan".
    virtual std::string name() const = 0;
    // A request the app would never send (400) or a function without a model (501); none
    // when the request may go upstream.
    virtual std::optional<FunctionResult> check(const nlohmann::json& request) const = 0;
    // Asks the model server; `request` has passed check().
    virtual FunctionResult call(const nlohmann::json& request) const = 0;

    enum class Field { string, nonEmptyString, hour, count, boolean, stringList, object };

    // The first member of `object` that is missing or not of its kind, in words for the app.
    static std::optional<std::string>
    badField(const nlohmann::json& object,
             std::initializer_list<std::pair<const char*, Field>> fields);

    // The JSON object in a model's message: the whole text, or the object inside a code
    // fence or other chatter around it.
    static std::optional<nlohmann::json> objectIn(const std::string& content);

    // `text` without white space and line breaks at either end.
    static std::string trimmed(const std::string& text);

    // What the app is told when the model server fails us.
    static FunctionResult upstreamFailure(const UpstreamReply& reply);

    struct ChatRequest {
        std::string model;
        std::string instructions;
        std::string userText;
        // A data: URL of a picture to send with the text. It is spliced into the request as
        // it stands, so it may hold only characters that JSON strings take unescaped (a
        // media type from a fixed list and Base64).
        std::string imageUrl;
        std::string schemaName;
        const nlohmann::json* schema = nullptr;
        int maxTokens = 400;
        std::chrono::milliseconds timeout{15000};
    };

    // One chat completion whose answer must be a JSON object following `schema`. Asks for
    // structured output; a server that refuses the request for it is asked once more
    // without, within the same deadline. The caller still checks the object.
    static std::variant<nlohmann::json, FunctionResult> chatObject(const UpstreamClient& upstream,
                                                                   ChatRequest request);

protected:
    static FunctionResult notConfigured(const std::string& function, const char* setting);
    static std::vector<std::string> strings(const nlohmann::json& list);
};
