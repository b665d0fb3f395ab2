// SPDX-License-Identifier: MIT
#pragma once

#include "assistant/assistantplanning.h"

class Scheduler;

// The offline planner: a web address, "open <app>" or "message <recipient>: <body>" become
// one local action; anything else gets a fixed answer. Performs nothing itself.
class RuleBasedAssistantRuntime : public AssistantPlanning {
public:
    // Envelopes are stamped with `scheduler`'s wall time.
    explicit RuleBasedAssistantRuntime(Scheduler& scheduler);

    QCoro::Task<NibbetAssistantPlan> plan(NibbetAssistantRequest request) override;
    // The same answer, without suspending.
    NibbetAssistantPlan planNow(const NibbetAssistantRequest& request) const;
    // The message phrasing, given the text after "message ".
    NibbetAssistantPlan planMessageDraft(const NibbetAssistantRequest& request,
                                         const QString& text) const;

private:
    NibbetCommandEnvelope envelope(const NibbetAssistantRequest& request, const QString& action,
                                   NibbetRiskLevel risk, const QString& capability,
                                   const NibbetJSONValue::Object& arguments) const;
    Scheduler& m_scheduler;
};
