// SPDX-License-Identifier: MIT
#pragma once

#include "assistant/assistantplanning.h"
#include "assistant/nibbetactiondecision.h"
#include "assistant/nibbetapprovalproof.h"
#include "assistant/nibbetcommandenvelope.h"
#include "assistant/nibbetcommandresult.h"

#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class LocalActionRunner;
class LocalIdentity;
class MemoryStore;
class Scheduler;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The conversation with Nibbet: a typed request is planned, written into the transcript, and
// a proposed local action waits in a card until the user runs, rehearses or drops it.
class AskSectionView : public QWidget {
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

    AskSectionView(std::optional<QString> initialPrompt,
                   std::shared_ptr<AssistantPlanning> assistant, LocalActionRunner& runner,
                   MemoryStore& memory, LocalIdentity& identity, Scheduler& scheduler,
                   QWidget* parent = nullptr);
    ~AskSectionView() override;

    QString prompt() const { return m_prompt; }
    void setPrompt(const QString& prompt);
    QStringList transcript() const { return m_transcript; }
    bool busy() const { return m_busy; }
    bool running() const { return m_running; }
    bool didPrefill() const { return m_didPrefill; }
    const std::optional<NibbetCommandEnvelope>& pendingCommand() const { return m_pendingCommand; }
    const std::optional<NibbetActionDecision>& pendingDecision() const { return m_pendingDecision; }
    bool hasPendingCard() const { return m_pendingCommand && m_pendingDecision; }

    // Submits the prompt (the Ask button and the Return key).
    void plan();
    // Writes a plan into the transcript and the pending card.
    void render(const NibbetAssistantPlan& plan);
    // Runs or rehearses the pending command.
    void runPending(bool dryRun);
    // Drops the pending card.
    void cancelPending();
    // The one-line description shown in the card and noted in memory.
    static QString actionSummary(const NibbetCommandEnvelope& command);

    // The parts of the section, for the panel's tab order and for tests.
    QLineEdit* promptField() const { return m_field; }
    QPushButton* askButton() const { return m_askButton; }
    QPushButton* primaryButton() const { return m_primaryButton; }
    QPushButton* dryRunButton() const { return m_dryRunButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    QFrame* pendingCard() const { return m_card; }

Q_SIGNALS:
    void promptChanged();
    void transcriptChanged();
    void busyChanged();
    void runningChanged();
    void pendingChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<> ask(QString text);
    QCoro::Task<> runCommand(NibbetCommandEnvelope command, bool dryRun);
    NibbetAssistantRequest request(const QString& text);
    static NibbetCommandEnvelope rehearsal(const NibbetCommandEnvelope& command);
    static NibbetApprovalProof approval(const NibbetCommandEnvelope& command);
    void finishRun(const NibbetCommandEnvelope& command, bool dryRun,
                   const NibbetCommandResult& result);
    void append(const QString& line);
    void addLineLabel(const QString& line);
    void applyPaletteColours();
    void setBusy(bool busy);
    void setRunning(bool running);
    void setPending(std::optional<NibbetCommandEnvelope> command,
                    std::optional<NibbetActionDecision> decision);
    void buildLayout();
    void updateControls();
    void updateCard();

    std::optional<QString> m_initialPrompt;
    bool m_didPrefill = false;
    QString m_prompt;
    QStringList m_transcript;
    bool m_busy = false;
    bool m_running = false;
    std::optional<NibbetCommandEnvelope> m_pendingCommand;
    std::optional<NibbetActionDecision> m_pendingDecision;
    // Shared with the tasks in flight, so a request outlives a section closed meanwhile.
    std::shared_ptr<AssistantPlanning> m_assistant;
    LocalActionRunner& m_runner;
    MemoryStore& m_memory;
    LocalIdentity& m_identity;
    Scheduler& m_scheduler;

    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_lines = nullptr;
    QFrame* m_card = nullptr;
    QLabel* m_cardAction = nullptr;
    QLabel* m_cardRisk = nullptr;
    QLabel* m_cardSummary = nullptr;
    QPushButton* m_primaryButton = nullptr;
    QPushButton* m_dryRunButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QLineEdit* m_field = nullptr;
    QPushButton* m_askButton = nullptr;
};
