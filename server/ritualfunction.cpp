// SPDX-License-Identifier: MIT
#include "server/ritualfunction.h"

#include "server/prompts.h"

namespace {

using json = nlohmann::json;

} // namespace

RitualFunction::RitualFunction(const UpstreamClient& upstream, std::string model,
                               std::chrono::milliseconds timeout)
    : m_upstream(upstream)
    , m_model(std::move(model))
    , m_timeout(timeout) {}

std::optional<FunctionResult> RitualFunction::check(const json& request) const {
    if (const auto bad = badField(
            request,
            {{"kind", Field::string}, {"hour", Field::hour}, {"memory", Field::stringList}}))
        return FunctionResult::error(400, *bad);
    if (request["kind"] != "morning" && request["kind"] != "evening")
        return FunctionResult::error(400, "kind must be \"morning\" or \"evening\"");
    if (m_model.empty())
        return notConfigured(name(), "TAMSEL_MODEL_CHECKIN");
    return std::nullopt;
}

FunctionResult RitualFunction::call(const json& request) const {
    ChatRequest chat;
    chat.model = m_model;
    chat.instructions = Prompts::checkinInstructions();
    chat.userText = Prompts::checkinRequest(request["kind"].get<std::string>(),
                                            request["hour"].get<int>(), strings(request["memory"]));
    chat.schemaName = "checkin";
    chat.schema = &Prompts::checkinSchema();
    chat.maxTokens = 200;
    chat.timeout = m_timeout;
    auto answer = chatObject(m_upstream, std::move(chat));
    if (auto* failure = std::get_if<FunctionResult>(&answer))
        return std::move(*failure);
    const json& object = std::get<json>(answer);
    if (badField(object, {{"message", Field::nonEmptyString}}))
        return FunctionResult::error(502, "The model's check-in had no message.");
    return FunctionResult::ok({{"message", trimmed(object["message"].get<std::string>())}});
}
