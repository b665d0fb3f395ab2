// SPDX-License-Identifier: MIT
#include "server/imagefunction.h"

#include "server/base64.h"
#include "server/jsonreader.h"

#include <algorithm>
#include <array>
#include <random>
#include <regex>

namespace {

using json = nlohmann::json;

constexpr std::array<const char*, 4> qualities = {"low", "medium", "high", "auto"};
constexpr std::array<const char*, 3> backgrounds = {"transparent", "opaque", "auto"};

template <std::size_t N>
bool isOneOf(const std::string& value, const std::array<const char*, N>& choices) {
    return std::any_of(choices.begin(), choices.end(),
                       [&](const char* choice) { return value == choice; });
}

bool isSize(const std::string& size) {
    static const std::regex pattern("[1-9][0-9]{1,4}x[1-9][0-9]{1,4}");
    return size == "auto" || std::regex_match(size, pattern);
}

// The optional drawing settings, with the values the app sends when it leaves one out.
std::string settingOf(const json& request, const char* key, const char* fallback) {
    const auto it = request.find(key);
    return it != request.end() && it->is_string() ? it->get<std::string>() : fallback;
}

std::string randomBoundary() {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char digits[] = "0123456789abcdef";
    std::string boundary = "tamsel-";
    for (int i = 0; i < 32; ++i)
        boundary += digits[generator() % 16];
    return boundary;
}

} // namespace

ImageFunction::ImageFunction(const UpstreamClient& upstream, std::string model,
                             std::chrono::milliseconds timeout)
    : m_upstream(upstream)
    , m_model(std::move(model))
    , m_timeout(timeout) {}

std::string ImageFunction::imageType(std::string_view bytes) {
    if (bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8))
        return "image/png";
    if (bytes.substr(0, 3) == "\xff\xd8\xff")
        return "image/jpeg";
    if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WEBP")
        return "image/webp";
    return {};
}

std::optional<FunctionResult> ImageFunction::check(const json& request) const {
    if (const auto bad = badField(
            request, {{"image", Field::nonEmptyString}, {"prompt", Field::nonEmptyString}}))
        return FunctionResult::error(400, *bad);
    for (const char* key : {"size", "quality", "background"})
        if (request.contains(key) && !request[key].is_string())
            return FunctionResult::error(400, std::string("field \"") + key +
                                                  "\" has the wrong type or value");
    if (!isSize(settingOf(request, "size", "1024x1024")))
        return FunctionResult::error(400, "size must be WIDTHxHEIGHT or auto");
    if (!isOneOf(settingOf(request, "quality", "medium"), qualities))
        return FunctionResult::error(400, "quality must be low, medium, high or auto");
    if (!isOneOf(settingOf(request, "background", "transparent"), backgrounds))
        return FunctionResult::error(400, "background must be transparent, opaque or auto");
    if (!Base64::isValid(request["image"].get_ref<const std::string&>()))
        return FunctionResult::error(400, "image is not standard Base64");
    if (m_model.empty())
        return notConfigured(name(), "TAMSEL_MODEL_IMAGE");
    return std::nullopt;
}

std::pair<std::string, std::string> ImageFunction::multipart(const std::vector<Part>& parts) {
    std::string boundary;
    do {
        boundary = randomBoundary();
    } while (std::any_of(parts.begin(), parts.end(), [&](const Part& part) {
        return part.value.find(boundary) != std::string::npos;
    }));
    std::string body;
    for (const Part& part : parts) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + part.name + "\"";
        if (!part.fileName.empty())
            body += "; filename=\"" + part.fileName + "\"\r\nContent-Type: " + part.contentType;
        body += "\r\n\r\n";
        body += part.value;
        body += "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    return {"multipart/form-data; boundary=" + boundary, std::move(body)};
}

FunctionResult ImageFunction::call(const json& request) const {
    std::string picture = *Base64::decode(request["image"].get_ref<const std::string&>());
    const std::string type = imageType(picture);
    if (type.empty())
        return FunctionResult::error(400, "image is not a PNG, JPEG or WebP picture");
    const std::string extension = type.substr(type.find('/') + 1);
    auto [contentType, body] = multipart({
        {"model", m_model, {}, {}},
        {"prompt", request["prompt"].get<std::string>(), {}, {}},
        {"size", settingOf(request, "size", "1024x1024"), {}, {}},
        {"quality", settingOf(request, "quality", "medium"), {}, {}},
        {"background", settingOf(request, "background", "transparent"), {}, {}},
        {"n", "1", {}, {}},
        {"image", std::move(picture), "image." + extension, type},
    });
    const UpstreamReply reply =
        m_upstream.post("/images/edits", contentType, std::move(body), m_timeout);
    if (!reply.answered() || reply.status < 200 || reply.status > 299)
        return upstreamFailure(reply);

    const json answer = JsonReader::parse(reply.body).value_or(json());
    const json* first = nullptr;
    if (answer.is_object() && answer.contains("data") && answer["data"].is_array() &&
        !answer["data"].empty() && answer["data"][0].is_object())
        first = &answer["data"][0];
    if (first && !first->contains("b64_json") && first->contains("url"))
        return FunctionResult::error(502, "The image server answered with a link instead of "
                                          "the picture itself (b64_json).");
    if (!first || !first->contains("b64_json") || !(*first)["b64_json"].is_string())
        return FunctionResult::error(502, "The image server's answer held no picture.");
    const std::string& encoded = (*first)["b64_json"].get_ref<const std::string&>();
    const auto drawn = Base64::decode(encoded);
    if (!drawn || imageType(*drawn).empty())
        return FunctionResult::error(502, "The image server's picture was not a PNG, JPEG or "
                                          "WebP image.");
    return FunctionResult::ok({{"b64_json", encoded}});
}
