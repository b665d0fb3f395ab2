// SPDX-License-Identifier: MIT
#include "server/planfunction.h"

#include "server/prompts.h"

namespace {

using json = nlohmann::json;

// The trimmed text of a string member, empty when missing, null or not a string.
std::string textOf(const json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? BackendFunction::trimmed(it->get<std::string>())
                                                 : std::string();
}

bool isWebAddress(const std::string& url) {
    return (url.rfind("https://", 0) == 0 && url.size() > 8) ||
           (url.rfind("http://", 0) == 0 && url.size() > 7);
}

} // namespace

PlanFunction::PlanFunction(const UpstreamClient& upstream, std::string model,
                           std::chrono::milliseconds timeout)
    : m_upstream(upstream)
    , m_model(std::move(model))
    , m_timeout(timeout) {}

std::optional<FunctionResult> PlanFunction::check(const json& request) const {
    if (const auto bad = badField(request, {{"utterance", Field::nonEmptyString},
                                            {"memory", Field::stringList},
                                            {"hour", Field::hour}}))
        return FunctionResult::error(400, *bad);
    if (m_model.empty())
        return notConfigured(name(), "TAMSEL_MODEL_PLAN");
    return std::nullopt;
}

FunctionResult PlanFunction::call(const json& request) const {
    ChatRequest chat;
    chat.model = m_model;
    chat.instructions = Prompts::planInstructions();
    chat.userText = Prompts::planRequest(trimmed(request["utterance"].get<std::string>()),
                                         strings(request["memory"]), request["hour"].get<int>());
    chat.schemaName = "plan";
    chat.schema = &Prompts::planSchema();
    chat.maxTokens = 400;
    chat.timeout = m_timeout;
    auto answer = chatObject(m_upstream, std::move(chat));
    if (auto* failure = std::get_if<FunctionResult>(&answer))
        return std::move(*failure);
    std::string why;
    const auto plan = usablePlan(std::get<json>(answer), &why);
    if (!plan)
        return FunctionResult::error(502, "The model's plan was not usable: " + why);
    return FunctionResult::ok({{"schema_version", 2}, {"plan", *plan}});
}

std::optional<json> PlanFunction::usablePlan(const json& answer, std::string* why) {
    const auto fail = [why](const std::string& reason) -> std::optional<json> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    if (!answer.is_object())
        return fail("not an object");
    const std::string kind = answer.contains("kind") && answer["kind"].is_string()
                                 ? answer["kind"].get<std::string>()
                                 : std::string();
    if (kind == "clarify" || kind == "respond") {
        const std::string text = textOf(answer, "text");
        if (text.empty())
            return fail(kind + " without text");
        return json{{"kind", kind}, {"text", text}};
    }
    if (kind != "localAction")
        return fail("unknown kind \"" + kind + "\"");

    const std::string action = answer.contains("action") && answer["action"].is_string()
                                   ? answer["action"].get<std::string>()
                                   : std::string();
    const json args =
        answer.contains("args") && answer["args"].is_object() ? answer["args"] : json::object();
    json usableArgs;
    if (action == "open_url") {
        const std::string url = textOf(args, "url");
        if (!isWebAddress(url))
            return fail("open_url without a web address");
        usableArgs = {{"url", url}};
    } else if (action == "open_app") {
        const std::string app = textOf(args, "app");
        if (app.empty())
            return fail("open_app without an application");
        usableArgs = {{"app", app}};
    } else if (action == "messages.draft") {
        const std::string recipient = textOf(args, "recipient");
        // The message is sent as written; only an empty one is of no use.
        const std::string body = args.contains("body") && args["body"].is_string()
                                     ? args["body"].get<std::string>()
                                     : std::string();
        if (recipient.empty() || trimmed(body).empty())
            return fail("messages.draft without a recipient and a message");
        usableArgs = {{"recipient", recipient}, {"body", body}};
    } else {
        return fail("action \"" + action + "\" is not one of the three local actions");
    }
    json plan = {{"kind", kind}, {"action", action}, {"args", usableArgs}};
    if (const std::string text = textOf(answer, "text"); !text.empty())
        plan["text"] = text;
    return plan;
}
