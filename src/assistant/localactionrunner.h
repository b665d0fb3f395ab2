// SPDX-License-Identifier: MIT
#pragma once

#include "assistant/localactionerror.h"
#include "assistant/nibbetactiondecision.h"
#include "assistant/nibbetactiondescriptor.h"
#include "assistant/nibbetapprovalproof.h"
#include "assistant/nibbetcommandenvelope.h"
#include "assistant/nibbetcommandresult.h"
#include "platform/localactionexecuting.h"
#include "platform/localpermissionchecking.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QUrl>

#include <optional>

class Scheduler;

// The only place where the assistant acts on this computer. It judges every envelope on its
// own (no approval is remembered between calls), checks the local permissions an action
// needs, performs it through the executor and reports a result.
class LocalActionRunner {
public:
    // Commands expire by `scheduler`'s wall clock. The app makes one with the system
    // permission checker and the desktop executor.
    LocalActionRunner(LocalPermissionChecking& permissions, LocalActionExecuting& executor,
                      Scheduler& scheduler);

    const QMap<QString, NibbetActionDescriptor>& actions() const { return m_actions; }

    // Whether the command may run now; no side effects.
    NibbetActionDecision evaluate(const NibbetCommandEnvelope& command,
                                  const std::optional<NibbetApprovalProof>& approval) const;
    // Runs on the main thread and never fails: every refusal or failure is a result.
    QCoro::Task<NibbetCommandResult> run(NibbetCommandEnvelope command,
                                         std::optional<NibbetApprovalProof> approval);

    // For an open_app command, the application it opens ("Firefox ESR"), and how many
    // installed applications answer to its words; none when none does. What the card shows.
    struct AppTarget {
        QString title;
        int candidates = 1;
    };
    std::optional<AppTarget> appTarget(const NibbetCommandEnvelope& command);

    // The sms: link for a new message to `recipient` with `body` filled in, or none when the
    // recipient is empty after trimming or holds a line break or control character.
    static std::optional<QUrl> messagesDraftURL(const std::optional<QString>& recipient,
                                                const std::optional<QString>& body);

private:
    using Failure = std::optional<LocalActionError>;
    // Each checks everything the action needs; `rehearse` stops short of the effect, so a
    // rehearsal fails exactly where the run would.
    Failure openURL(const NibbetCommandEnvelope& command, bool rehearse);
    Failure openApp(const NibbetCommandEnvelope& command, bool rehearse, QString* title = nullptr);
    Failure draftMessage(const NibbetCommandEnvelope& command, bool rehearse);
    std::optional<QString> resolveApp(const QString& words);
    std::optional<QString> applicationURL(const QString& name);
    Failure enforceRequiredPermissions(const NibbetActionDescriptor& descriptor);
    NibbetCommandResult perform(const NibbetCommandEnvelope& command,
                                const std::optional<NibbetApprovalProof>& approval);

    QMap<QString, NibbetActionDescriptor> m_actions;
    LocalPermissionChecking& m_permissions;
    LocalActionExecuting& m_executor;
    Scheduler& m_scheduler;
};
