// SPDX-License-Identifier: MIT
#include "server/observefunction.h"

#include "server/base64.h"
#include "server/prompts.h"

#include <array>

namespace {

using json = nlohmann::json;

constexpr std::array<const char*, 3> mediaTypes = {"image/jpeg", "image/png", "image/webp"};
constexpr std::array<const char*, 9> moods = {"coding",        "thinking", "meeting",
                                              "communicating", "browsing", "creating",
                                              "vibing",        "idle",     "neutral"};
constexpr std::array<const char*, 3> actionKinds = {"open_url", "open_app", "messages.draft"};

template <std::size_t N>
bool isOneOf(const json& value, const std::array<const char*, N>& choices) {
    if (!value.is_string())
        return false;
    for (const char* choice : choices)
        if (value.get_ref<const std::string&>() == choice)
            return true;
    return false;
}

} // namespace

ObserveFunction::ObserveFunction(const UpstreamClient& upstream, std::string model,
                                 std::chrono::milliseconds timeout)
    : m_upstream(upstream)
    , m_model(std::move(model))
    , m_timeout(timeout) {}

std::optional<FunctionResult> ObserveFunction::check(const json& request) const {
    if (const auto bad = badField(request, {{"image", Field::nonEmptyString},
                                            {"mediaType", Field::string},
                                            {"context", Field::object},
                                            {"memory", Field::stringList}}))
        return FunctionResult::error(400, *bad);
    if (const auto bad = badField(request["context"], {{"app", Field::string},
                                                       {"secondsInApp", Field::count},
                                                       {"hour", Field::hour},
                                                       {"lastNudge", Field::string}}))
        return FunctionResult::error(400, "context: " + *bad);
    if (!isOneOf(request["mediaType"], mediaTypes))
        return FunctionResult::error(400, "mediaType must be image/jpeg, image/png or image/webp");
    if (!Base64::isValid(request["image"].get_ref<const std::string&>()))
        return FunctionResult::error(400, "image is not standard Base64");
    if (m_model.empty())
        return notConfigured(name(), "TAMSEL_MODEL_VISION");
    return std::nullopt;
}

FunctionResult ObserveFunction::call(const json& request) const {
    const json& context = request["context"];
    ChatRequest chat;
    chat.model = m_model;
    chat.instructions = Prompts::observeInstructions();
    chat.userText = Prompts::observeRequest(
        context["app"].get<std::string>(), context["secondsInApp"].get<long long>(),
        context["hour"].get<int>(), context["lastNudge"].get<std::string>(),
        strings(request["memory"]));
    // check() let through only a listed media type and well-formed Base64.
    chat.imageUrl = "data:" + request["mediaType"].get<std::string>() + ";base64,";
    chat.imageUrl += request["image"].get_ref<const std::string&>();
    chat.schemaName = "observation";
    chat.schema = &Prompts::observeSchema();
    chat.maxTokens = 300;
    chat.timeout = m_timeout;
    auto answer = chatObject(m_upstream, std::move(chat));
    if (auto* failure = std::get_if<FunctionResult>(&answer))
        return std::move(*failure);
    std::string why;
    const auto observation = usableObservation(std::get<json>(answer), &why);
    if (!observation)
        return FunctionResult::error(502, "The model's observation was not usable: " + why);
    return FunctionResult::ok({{"observation", *observation}});
}

std::optional<json> ObserveFunction::usableObservation(const json& answer, std::string* why) {
    const auto fail = [why](const std::string& reason) -> std::optional<json> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    if (!answer.is_object())
        return fail("not an object");
    if (!answer.contains("observation") || !answer["observation"].is_string())
        return fail("no observation text");
    if (!answer.contains("shouldNudge") || !answer["shouldNudge"].is_boolean())
        return fail("no shouldNudge flag");

    json observation = {{"observation", trimmed(answer["observation"].get<std::string>())},
                        {"shouldNudge", answer["shouldNudge"].get<bool>()}};
    if (answer.contains("nudgeText") && answer["nudgeText"].is_string()) {
        if (const std::string nudge = trimmed(answer["nudgeText"].get<std::string>());
            !nudge.empty())
            observation["nudgeText"] = nudge;
    }
    if (answer.contains("mood") && isOneOf(answer["mood"], moods))
        observation["mood"] = answer["mood"];
    if (answer.contains("suggestedAction") && answer["suggestedAction"].is_object()) {
        const json& action = answer["suggestedAction"];
        if (action.contains("kind") && isOneOf(action["kind"], actionKinds) &&
            action.contains("detail") && action["detail"].is_string())
            observation["suggestedAction"] = {{"kind", action["kind"]},
                                              {"detail", action["detail"]}};
    }
    return observation;
}
