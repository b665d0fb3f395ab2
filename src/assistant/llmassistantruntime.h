// SPDX-License-Identifier: MIT
#pragma once

#include "assistant/assistantplanning.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class BackendClient;
class MemoryStore;
class Scheduler;

// The assistant's planner: the backend proposes one step for the user's words, the recent
// memory digest and the local hour; only clarify, respond and the three local actions are
// taken, with their risk from our own table. Whatever goes wrong on that road, the request
// goes unchanged to the offline planner, so the user always gets a plan.
class LLMAssistantRuntime : public AssistantPlanning {
public:
    // Called on the main thread before each request; gives the memory lines to send.
    using MemoryProvider = std::function<QStringList()>;

    struct PlanArgs {
        std::optional<QString> url;
        std::optional<QString> app;
        std::optional<QString> recipient;
        std::optional<QString> body;
    };
    struct PlanBody {
        QString kind;
        std::optional<QString> action;
        std::optional<PlanArgs> args;
        std::optional<QString> risk; // read and ignored
        std::optional<QString> text;
    };
    struct PlanResponse {
        std::optional<int> schemaVersion;
        PlanBody plan;
    };
    // What postPlan brings back: a decoded answer, or why there is none (a transport
    // failure, "assistant-plan returned HTTP <status>" or a decoding failure). The text
    // never quotes the answer, the key or the secret.
    struct PostPlanResult {
        std::optional<PlanResponse> response;
        QString error;
    };
    struct LocalActionMapping {
        QString action;
        NibbetRiskLevel risk;
        QString requiredCapability;
    };

    // Asks through `client`, with the backend settings as they are at each request.
    // `fallback` none: a new rule-based planner.
    LLMAssistantRuntime(Scheduler& scheduler, BackendClient& client, MemoryProvider memoryProvider,
                        std::unique_ptr<AssistantPlanning> fallback = nullptr);
    ~LLMAssistantRuntime() override;

    // The 60-line digest of `store`.
    static MemoryProvider memoryDigest(MemoryStore& store);

    QCoro::Task<NibbetAssistantPlan> plan(NibbetAssistantRequest request) override;
    QCoro::Task<PostPlanResult> postPlan(QString utterance, QStringList memory);
    // None when the body proposes nothing usable.
    std::optional<NibbetAssistantPlan> mapPlan(const PlanBody& body,
                                               const NibbetAssistantRequest& request) const;

    static std::optional<LocalActionMapping> localActionMapping(const QString& action);
    static NibbetJSONValue::Object localArguments(const QString& action,
                                                  const std::optional<PlanArgs>& args);
    // The answer body decoded, or the reason it does not decode.
    static PostPlanResult decodeResponse(const QByteArray& body);

private:
    QCoro::Task<NibbetAssistantPlan> fallBack(NibbetAssistantRequest request);

    Scheduler& m_scheduler;
    BackendClient& m_client;
    std::unique_ptr<AssistantPlanning> m_fallback;
    MemoryProvider m_memoryProvider;
};
