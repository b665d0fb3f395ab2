// SPDX-License-Identifier: MIT
#pragma once

#include "assistant/asksession.h"
#include "assistant/localactionrunner.h"
#include "assistant/localidentity.h"
#include "assistant/rulebasedassistantruntime.h"
#include "fakelocalactions.h"
#include "memory/memorystore.h"
#include "platform/fake/manualscheduler.h"
#include "platform/fake/memorysettings.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Answers every request with the plan it was given, and keeps the requests.
class ScriptedPlanner : public AssistantPlanning {
public:
    QCoro::Task<NibbetAssistantPlan> plan(NibbetAssistantRequest request) override {
        requests.append(request);
        co_return answer;
    }
    NibbetAssistantPlan answer;
    QList<NibbetAssistantRequest> requests;
};

// A conversation's services over fakes, and a planner that answers from a script.
struct AskFixture {
    QTemporaryDir folder;
    ManualScheduler clock;
    MemorySettings settings;
    LocalIdentity identity{settings};
    MemoryStore memory{folder.path(), clock};
    FakePermissions permissions;
    FakeExecutor executor;
    LocalActionRunner runner{permissions, executor, clock};
    std::shared_ptr<ScriptedPlanner> scripted = std::make_shared<ScriptedPlanner>();

    std::unique_ptr<AskSession> session(std::shared_ptr<AssistantPlanning> planner) {
        return std::make_unique<AskSession>(std::move(planner), runner, memory, identity, clock);
    }
    std::unique_ptr<AskSession> ruleBased() {
        return session(std::make_shared<RuleBasedAssistantRuntime>(clock));
    }
    QStringList notes() const {
        QStringList lines;
        for (const MemoryEntry& e : memory.entries())
            lines << e.kind + QStringLiteral(": ") + e.content;
        return lines;
    }
    NibbetCommandEnvelope envelope(const QString& action, const NibbetJSONValue::Object& args) {
        const QDateTime now = clock.wallTime();
        const QUuid id = QUuid::createUuid();
        return {1,
                id,
                QStringLiteral("KEY"),
                id,
                id,
                id,
                id,
                std::nullopt,
                action,
                NibbetRiskLevel::low,
                QStringLiteral("local.") + action,
                args,
                now.addSecs(300),
                now,
                std::nullopt};
    }
};

// Asks `text` and waits for the plan.
inline void ask(AskSession& session, const QString& text) {
    session.setPrompt(text);
    session.plan();
    QTRY_VERIFY(!session.busy());
}

inline NibbetJSONValue str(const QString& s) {
    return NibbetJSONValue::string(s);
}
