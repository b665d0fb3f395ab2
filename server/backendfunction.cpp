// SPDX-License-Identifier: MIT
#include "server/backendfunction.h"

#include "server/jsonreader.h"

#include <algorithm>

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

bool isFieldOfKind(const json& value, BackendFunction::Field kind) {
    using Field = BackendFunction::Field;
    switch (kind) {
    case Field::string:
        return value.is_string();
    case Field::nonEmptyString:
        return value.is_string() &&
               !BackendFunction::trimmed(value.get_ref<const std::string&>()).empty();
    case Field::hour:
        return value.is_number_integer() && value.get<long long>() >= 0 &&
               value.get<long long>() <= 23;
    case Field::count:
        return value.is_number_integer() && value.get<long long>() >= 0;
    case Field::boolean:
        return value.is_boolean();
    case Field::stringList:
        return value.is_array() && std::all_of(value.begin(), value.end(),
                                               [](const json& line) { return line.is_string(); });
    case Field::object:
        return value.is_object();
    }
    return false;
}

// The model server's own words on a failure, short and on one line.
std::string upstreamMessage(const std::string& body) {
    const json answer = JsonReader::parse(body).value_or(json());
    std::string message;
    if (answer.is_object() && answer.contains("error")) {
        const json& error = answer["error"];
        if (error.is_object() && error.contains("message") && error["message"].is_string())
            message = error["message"].get<std::string>();
        else if (error.is_string())
            message = error.get<std::string>();
    }
    for (char& c : message)
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    if (message.size() > 200)
        message = message.substr(0, 200) + "…";
    return message;
}

} // namespace

std::optional<std::string>
BackendFunction::badField(const json& object,
                          std::initializer_list<std::pair<const char*, Field>> fields) {
    for (const auto& [key, kind] : fields) {
        const auto it = object.find(key);
        if (it == object.end())
            return std::string("missing field \"") + key + "\"";
        if (!isFieldOfKind(*it, kind))
            return std::string("field \"") + key + "\" has the wrong type or value";
    }
    return std::nullopt;
}

std::string BackendFunction::trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::optional<json> BackendFunction::objectIn(const std::string& content) {
    if (auto whole = JsonReader::parse(content); whole && whole->is_object())
        return whole;
    const auto first = content.find('{');
    const auto last = content.rfind('}');
    if (first == std::string::npos || last == std::string::npos || last < first)
        return std::nullopt;
    auto inner = JsonReader::parse(std::string_view(content).substr(first, last - first + 1));
    if (inner && inner->is_object())
        return inner;
    return std::nullopt;
}

FunctionResult BackendFunction::upstreamFailure(const UpstreamReply& reply) {
    using Failure = UpstreamReply::Failure;
    switch (reply.failure) {
    case Failure::notConfigured:
        return FunctionResult::error(501, "No model server is configured: set "
                                          "TAMSEL_UPSTREAM_URL on the backend.");
    case Failure::unreachable:
        return FunctionResult::error(502, "The model server could not be reached.");
    case Failure::timedOut:
        return FunctionResult::error(504, "The model server did not answer in time.");
    case Failure::tooLarge:
        return FunctionResult::error(502, "The model server's answer was too large.");
    case Failure::none:
        break;
    }
    if (reply.status == 401 || reply.status == 403)
        return FunctionResult::error(502, "The model server refused the backend's key.");
    if (reply.status == 429)
        return FunctionResult::error(429, "The model server is busy; try again later.");
    std::string text = "The model server answered HTTP " + std::to_string(reply.status);
    if (const std::string message = upstreamMessage(reply.body); !message.empty())
        text += ": " + message;
    return FunctionResult::error(502, text);
}

std::variant<json, FunctionResult> BackendFunction::chatObject(const UpstreamClient& upstream,
                                                               ChatRequest request) {
    const auto deadline = Clock::now() + request.timeout;
    // Writing a screenshot through the JSON writer would cost more than everything else
    // together: a marker stands in for it and the URL is put in its place afterwards.
    static const std::string imageMarker = "\x01tamsel-image\x01";
    json userContent = request.userText;
    if (!request.imageUrl.empty())
        userContent = json::array({{{"type", "text"}, {"text", request.userText}},
                                   {{"type", "image_url"}, {"image_url", {{"url", imageMarker}}}}});
    json body = {{"model", request.model},
                 {"messages",
                  {{{"role", "system"}, {"content", request.instructions}},
                   {{"role", "user"}, {"content", std::move(userContent)}}}},
                 {"temperature", 0.4},
                 {"max_tokens", request.maxTokens}};
    if (request.schema)
        body["response_format"] = {
            {"type", "json_schema"},
            {"json_schema",
             {{"name", request.schemaName}, {"schema", *request.schema}, {"strict", true}}}};

    const auto text = [&] {
        std::string dumped = body.dump();
        if (request.imageUrl.empty())
            return dumped;
        // The user's text comes before the picture and may quote the marker itself.
        const std::string marker = json(imageMarker).dump();
        const std::size_t at = dumped.rfind(marker);
        std::string spliced;
        spliced.reserve(dumped.size() + request.imageUrl.size());
        spliced.append(dumped, 0, at + 1)
            .append(request.imageUrl)
            .append(dumped, at + marker.size() - 1);
        return spliced;
    };
    UpstreamReply reply =
        upstream.post("/chat/completions", "application/json", text(), request.timeout);
    if (reply.answered() && reply.status == 400 && body.contains("response_format")) {
        // Servers without structured output refuse the whole request; the instructions
        // ask for the same JSON, and the answer is checked here either way.
        body.erase("response_format");
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() > 0)
            reply = upstream.post("/chat/completions", "application/json", text(), left);
    }
    if (!reply.answered() || reply.status < 200 || reply.status > 299)
        return upstreamFailure(reply);

    const json answer = JsonReader::parse(reply.body).value_or(json());
    const json* choice = nullptr;
    if (answer.is_object() && answer.contains("choices") && answer["choices"].is_array() &&
        !answer["choices"].empty() && answer["choices"][0].is_object())
        choice = &answer["choices"][0];
    const json* content = nullptr;
    if (choice && choice->contains("message") && (*choice)["message"].is_object() &&
        (*choice)["message"].contains("content") && (*choice)["message"]["content"].is_string())
        content = &(*choice)["message"]["content"];
    if (!content)
        return FunctionResult::error(502, "The model server's answer was not a chat completion.");
    if (choice->contains("finish_reason") && (*choice)["finish_reason"] == "length")
        return FunctionResult::error(502, "The model's answer was cut off.");
    if (auto object = objectIn(content->get<std::string>()))
        return std::move(*object);
    return FunctionResult::error(502, "The model did not answer with a JSON object.");
}

FunctionResult BackendFunction::notConfigured(const std::string& function, const char* setting) {
    return FunctionResult::error(501, "No model is configured for " + function + ": set " +
                                          setting + " on the backend.");
}

std::vector<std::string> BackendFunction::strings(const json& list) {
    std::vector<std::string> lines;
    if (list.is_array())
        for (const json& line : list)
            if (line.is_string())
                lines.push_back(line.get<std::string>());
    return lines;
}
