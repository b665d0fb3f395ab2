// SPDX-License-Identifier: MIT
#pragma once

#include "assistant/assistantplanning.h"
#include "assistant/nibbetactiondecision.h"
#include "assistant/nibbetapprovalproof.h"
#include "assistant/nibbetcommandenvelope.h"
#include "assistant/nibbetcommandresult.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

class LocalActionRunner;
class LocalIdentity;
class MemoryStore;
class Scheduler;

// The conversation with Nibbet: a typed request is planned and written into the transcript,
// and a proposed local action waits as the pending command until the user runs, rehearses or
// drops it. What was asked and what ran is noted in the diary.
class AskSession : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString prompt READ prompt WRITE setPrompt NOTIFY promptChanged)
    Q_PROPERTY(QStringList transcript READ transcript NOTIFY transcriptChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(bool hasPendingCard READ hasPendingCard NOTIFY pendingChanged)

public:
    static inline const QString firstLine = QStringLiteral(
        "Ask about your day (“what was I doing this morning?”) — or ask me to open an app, open "
        "a URL, or draft a message.");
    static inline const QString remoteLine =
        QStringLiteral("Nibbet: I can only do things on this computer now.");

    AskSession(std::shared_ptr<AssistantPlanning> assistant, LocalActionRunner& runner,
               MemoryStore& memory, LocalIdentity& identity, Scheduler& scheduler,
               QObject* parent = nullptr);
    ~AskSession() override;

    QString prompt() const { return m_prompt; }
    void setPrompt(const QString& prompt);
    // Grows by whole lines only.
    QStringList transcript() const { return m_transcript; }
    bool busy() const { return m_busy; }
    bool running() const { return m_running; }
    const std::optional<NibbetCommandEnvelope>& pendingCommand() const { return m_pendingCommand; }
    const std::optional<NibbetActionDecision>& pendingDecision() const { return m_pendingDecision; }
    bool hasPendingCard() const { return m_pendingCommand && m_pendingDecision; }
    // For a pending open_app, which application it opens ("Opens Firefox ESR."), found the way
    // the run finds it; or that none answers to its words.
    const std::optional<QString>& pendingTarget() const { return m_pendingTarget; }

    // Who put a request: the user, or Quib passing on a suggestion the backend made with a
    // nudge (the transcript and the diary say so, not that the user asked).
    enum class Asker { user, quib };
    // Submits the prompt.
    void plan(Asker asker = Asker::user);
    // Writes a plan into the transcript and the pending card.
    void render(const NibbetAssistantPlan& plan);
    // Runs or rehearses the pending command.
    void runPending(bool dryRun);
    // Drops the pending card.
    void cancelPending();
    // The one-line description shown in the card and noted in memory.
    static QString actionSummary(const NibbetCommandEnvelope& command);

Q_SIGNALS:
    void promptChanged();
    void transcriptChanged();
    void busyChanged();
    void runningChanged();
    void pendingChanged();

private:
    QCoro::Task<> ask(QString text, Asker asker);
    QCoro::Task<> runCommand(NibbetCommandEnvelope command, bool dryRun);
    NibbetAssistantRequest request(const QString& text, Asker asker);
    static NibbetCommandEnvelope rehearsal(const NibbetCommandEnvelope& command);
    static NibbetApprovalProof approval(const NibbetCommandEnvelope& command);
    void finishRun(const NibbetCommandEnvelope& command, bool dryRun,
                   const NibbetCommandResult& result);
    std::optional<QString> targetOf(const NibbetCommandEnvelope& command);
    void append(const QString& line);
    void setBusy(bool busy);
    void setRunning(bool running);
    void setPending(std::optional<NibbetCommandEnvelope> command,
                    std::optional<NibbetActionDecision> decision);

    QString m_prompt;
    QStringList m_transcript;
    bool m_busy = false;
    bool m_running = false;
    std::optional<NibbetCommandEnvelope> m_pendingCommand;
    std::optional<NibbetActionDecision> m_pendingDecision;
    std::optional<QString> m_pendingTarget;
    // Shared with the tasks in flight, so a request outlives a session closed meanwhile.
    std::shared_ptr<AssistantPlanning> m_assistant;
    LocalActionRunner& m_runner;
    MemoryStore& m_memory;
    LocalIdentity& m_identity;
    Scheduler& m_scheduler;
};
