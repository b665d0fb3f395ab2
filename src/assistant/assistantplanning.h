// SPDX-License-Identifier: MIT
#pragma once

#include "assistant/nibbetassistantplan.h"
#include "assistant/nibbetassistantrequest.h"

#include <QCoro/QCoroTask>

// Turns a typed request into a plan. Never fails: a planner makes every failure a step.
class AssistantPlanning {
public:
    virtual ~AssistantPlanning() = default;
    virtual QCoro::Task<NibbetAssistantPlan> plan(NibbetAssistantRequest request) = 0;
};
