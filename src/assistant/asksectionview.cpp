// SPDX-License-Identifier: MIT
#include "assistant/asksectionview.h"

#include "assistant/localactionrunner.h"
#include "assistant/localidentity.h"
#include "memory/memorystore.h"
#include "memory/panelstyle.h"
#include "platform/scheduler.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

QFont sized(QFont font, double delta, QFont::Weight weight = QFont::Normal) {
    font.setPointSizeF(font.pointSizeF() + delta);
    font.setWeight(weight);
    return font;
}

QString translucent(const QColor& colour, double opacity) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(qRound(opacity * 255));
}

std::optional<QString> stringArgument(const NibbetCommandEnvelope& command, const QString& name) {
    const auto value = command.arguments.find(name);
    return value == command.arguments.end() ? std::nullopt : value->stringValue();
}

} // namespace

AskSectionView::AskSectionView(std::optional<QString> initialPrompt,
                               std::shared_ptr<AssistantPlanning> assistant,
                               LocalActionRunner& runner, MemoryStore& memory,
                               LocalIdentity& identity, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent)
    , m_initialPrompt(std::move(initialPrompt))
    , m_transcript{firstLine}
    , m_assistant(std::move(assistant))
    , m_runner(runner)
    , m_memory(memory)
    , m_identity(identity)
    , m_scheduler(scheduler) {
    buildLayout();
    updateControls();
    updateCard();
}

AskSectionView::~AskSectionView() = default;

void AskSectionView::setPrompt(const QString& prompt) {
    if (prompt == m_prompt)
        return;
    m_prompt = prompt;
    if (m_field->text() != prompt)
        m_field->setText(prompt);
    updateControls();
    Q_EMIT promptChanged();
}

void AskSectionView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_didPrefill || !m_initialPrompt)
        return;
    const QString trimmed = m_initialPrompt->trimmed();
    if (trimmed.isEmpty())
        return;
    m_didPrefill = true;
    setPrompt(trimmed);
    plan();
}

void AskSectionView::plan() {
    if (m_busy || m_running)
        return;
    const QString text = m_prompt.trimmed();
    if (text.isEmpty())
        return;
    setPrompt(QString());
    append(QStringLiteral("You: ") + text);
    setPending(std::nullopt, std::nullopt);
    setBusy(true);
    ask(text);
}

// GCC 12 cannot compile QStringLiteral inside a coroutine, so the coroutines below build their
// texts through these plain functions.
NibbetAssistantRequest AskSectionView::request(const QString& text) {
    NibbetAssistantRequest request;
    request.schemaVersion = 1;
    request.requestId = QUuid::createUuid();
    request.userId = m_identity.stable(LocalIdentity::userKey);
    request.deviceId = m_identity.stable(LocalIdentity::deviceKey);
    request.text = text;
    request.createdAt = m_scheduler.wallTime();
    m_memory.record(QStringLiteral("interaction"), std::nullopt,
                    QStringLiteral("You asked: ") + text);
    return request;
}

QCoro::Task<> AskSectionView::ask(QString text) {
    const NibbetAssistantRequest sent = request(text);
    QPointer<AskSectionView> self(this);
    const std::shared_ptr<AssistantPlanning> assistant = m_assistant;
    const NibbetAssistantPlan answer = co_await assistant->plan(sent);
    if (!self)
        co_return;
    render(answer);
    setBusy(false);
}

void AskSectionView::render(const NibbetAssistantPlan& plan) {
    for (const auto& step : plan.steps) {
        switch (step.kind()) {
        case NibbetAssistantPlan::Step::Kind::localAction: {
            const NibbetCommandEnvelope& command = *step.command();
            const NibbetActionDecision decision = m_runner.evaluate(command, std::nullopt);
            append(QStringLiteral("Nibbet planned: ") + command.action + QStringLiteral(" (") +
                   NibbetActionDecision::rawValue(decision.outcome) + QStringLiteral(")"));
            if (decision.reason)
                append(QStringLiteral("Reason: ") + *decision.reason);
            setPending(command, decision);
            break;
        }
        case NibbetAssistantPlan::Step::Kind::clarify:
        case NibbetAssistantPlan::Step::Kind::respond:
            append(QStringLiteral("Nibbet: ") + step.text());
            break;
        case NibbetAssistantPlan::Step::Kind::remoteCommand:
            append(remoteLine);
            break;
        }
    }
}

void AskSectionView::runPending(bool dryRun) {
    if (m_running || !m_pendingCommand)
        return;
    setRunning(true);
    runCommand(*m_pendingCommand, dryRun);
}

QCoro::Task<> AskSectionView::runCommand(NibbetCommandEnvelope command, bool dryRun) {
    QPointer<AskSectionView> self(this);
    NibbetCommandResult result;
    if (dryRun)
        result = co_await m_runner.run(rehearsal(command), std::nullopt);
    else
        result = co_await m_runner.run(command, approval(command));
    if (self)
        finishRun(command, dryRun, result);
}

NibbetCommandEnvelope AskSectionView::rehearsal(const NibbetCommandEnvelope& command) {
    return command.addingArguments({{QStringLiteral("dry_run"), NibbetJSONValue::boolean(true)}});
}

NibbetApprovalProof AskSectionView::approval(const NibbetCommandEnvelope& command) {
    return {command.commandId, NibbetCommandStatus::approved, QStringLiteral("local.user_click")};
}

void AskSectionView::finishRun(const NibbetCommandEnvelope& command, bool dryRun,
                               const NibbetCommandResult& result) {
    const QString status = NibbetCommandStatuses::rawValue(result.status);
    if (!dryRun)
        m_memory.record(QStringLiteral("action"), std::nullopt,
                        QStringLiteral("Ran ") + command.action + QStringLiteral(": ") +
                            actionSummary(command) + QStringLiteral(" → ") + status);
    append(QStringLiteral("Nibbet: ") + command.action + QLatin1Char(' ') + status +
           QLatin1Char('.'));
    if (result.errorMessage)
        append(QStringLiteral("Error: ") + *result.errorMessage);
    if (m_pendingCommand && m_pendingCommand->commandId == command.commandId) {
        const bool finished = !dryRun && (result.status == NibbetCommandStatus::succeeded ||
                                          result.status == NibbetCommandStatus::denied);
        if (finished)
            setPending(std::nullopt, std::nullopt);
        else
            setPending(command, m_runner.evaluate(command, std::nullopt));
    }
    setRunning(false);
}

void AskSectionView::cancelPending() {
    setPending(std::nullopt, std::nullopt);
}

QString AskSectionView::actionSummary(const NibbetCommandEnvelope& command) {
    if (command.action == QLatin1String("open_url"))
        return stringArgument(command, QStringLiteral("url")).value_or(QStringLiteral("Open URL"));
    if (command.action == QLatin1String("open_app"))
        return stringArgument(command, QStringLiteral("bundle_id_or_name"))
            .value_or(QStringLiteral("Open app"));
    if (command.action == QLatin1String("messages.draft")) {
        const QString recipient = stringArgument(command, QStringLiteral("recipient"))
                                      .value_or(QStringLiteral("recipient"));
        const QString body = stringArgument(command, QStringLiteral("body")).value_or(QString());
        if (body.isEmpty())
            return QStringLiteral("Draft a message to ") + recipient + QLatin1Char('.');
        return QStringLiteral("Draft to ") + recipient + QStringLiteral(": ") + body;
    }
    return command.action;
}

void AskSectionView::append(const QString& line) {
    m_transcript.append(line);
    addLineLabel(line);
    Q_EMIT transcriptChanged();
}

void AskSectionView::addLineLabel(const QString& line) {
    auto* label = new QLabel(line);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_lines->addWidget(label);
}

void AskSectionView::setBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    updateControls();
    Q_EMIT busyChanged();
}

void AskSectionView::setRunning(bool running) {
    if (running == m_running)
        return;
    m_running = running;
    updateControls();
    Q_EMIT runningChanged();
}

void AskSectionView::setPending(std::optional<NibbetCommandEnvelope> command,
                                std::optional<NibbetActionDecision> decision) {
    m_pendingCommand = std::move(command);
    m_pendingDecision = std::move(decision);
    updateCard();
    Q_EMIT pendingChanged();
}

void AskSectionView::buildLayout() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // The transcript: a fixed-height list that always shows its newest line.
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("transcript"));
    m_scroll->setAccessibleName(QStringLiteral("Conversation with Nibbet"));
    m_scroll->setFixedHeight(190);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("transcriptBox"));
    m_lines = new QVBoxLayout(box);
    m_lines->setContentsMargins(10, 10, 10, 10);
    m_lines->setSpacing(8);
    m_lines->setAlignment(Qt::AlignTop);
    m_scroll->setWidget(box);
    QScrollBar* bar = m_scroll->verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, bar, [bar](int, int max) { bar->setValue(max); });
    column->addWidget(m_scroll);
    for (const QString& line : std::as_const(m_transcript))
        addLineLabel(line);

    // The pending card.
    m_card = new QFrame;
    m_card->setObjectName(QStringLiteral("pendingCard"));
    auto* card = new QVBoxLayout(m_card);
    card->setContentsMargins(10, 10, 10, 10);
    card->setSpacing(8);
    auto* header = new QHBoxLayout;
    m_cardAction = new QLabel;
    m_cardAction->setFont(sized(font(), 0, QFont::DemiBold));
    m_cardRisk = new QLabel;
    m_cardRisk->setFont(sized(font(), -2));
    m_cardRisk->setForegroundRole(QPalette::PlaceholderText);
    header->addWidget(m_cardAction);
    header->addStretch();
    header->addWidget(m_cardRisk);
    card->addLayout(header);
    m_cardSummary = new QLabel;
    m_cardSummary->setWordWrap(true);
    m_cardSummary->setTextFormat(Qt::PlainText);
    m_cardSummary->setMaximumHeight(m_cardSummary->fontMetrics().lineSpacing() * 3);
    card->addWidget(m_cardSummary);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_primaryButton = new QPushButton;
    m_dryRunButton = new QPushButton(QStringLiteral("Dry Run"));
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"));
    m_primaryButton->setAutoDefault(false);
    m_dryRunButton->setAutoDefault(false);
    m_cancelButton->setAutoDefault(false);
    connect(m_primaryButton, &QPushButton::clicked, this, [this] { runPending(false); });
    connect(m_dryRunButton, &QPushButton::clicked, this, [this] { runPending(true); });
    connect(m_cancelButton, &QPushButton::clicked, this, &AskSectionView::cancelPending);
    buttons->addWidget(m_primaryButton);
    buttons->addWidget(m_dryRunButton);
    buttons->addWidget(m_cancelButton);
    buttons->addStretch();
    card->addLayout(buttons);
    column->addWidget(m_card);

    // The input row.
    auto* input = new QHBoxLayout;
    input->setSpacing(8);
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("askField"));
    m_field->setAccessibleName(QStringLiteral("Ask Nibbet"));
    m_field->setPlaceholderText(
        QStringLiteral("Try: what did I work on today? · open Safari · message Mom: hi"));
    m_field->setClearButtonEnabled(true);
    connect(m_field, &QLineEdit::textEdited, this, &AskSectionView::setPrompt);
    PanelStyle::onReturn(m_field, [this] { plan(); });
    m_askButton = new QPushButton(QStringLiteral("Ask"));
    m_askButton->setAutoDefault(false);
    connect(m_askButton, &QPushButton::clicked, this, &AskSectionView::plan);
    input->addWidget(m_field, 1);
    input->addWidget(m_askButton);
    column->addLayout(input);

    applyPaletteColours();
}

void AskSectionView::applyPaletteColours() {
    // Tints of the text colour read well on light and dark palettes alike.
    const QColor secondary = palette().color(QPalette::WindowText);
    setStyleSheet(QStringLiteral("#transcriptBox { background: %1; border-radius: 10px; }"
                                 "#pendingCard { border: 1px solid %2; border-radius: 10px; }")
                      .arg(translucent(secondary, 0.08), translucent(secondary, 0.25)));
}

void AskSectionView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyPaletteColours();
}

void AskSectionView::updateControls() {
    m_askButton->setText(m_busy ? QStringLiteral("…") : QStringLiteral("Ask"));
    m_askButton->setEnabled(!m_busy && !m_running && !m_prompt.trimmed().isEmpty());
    m_primaryButton->setEnabled(!m_running);
    m_dryRunButton->setEnabled(!m_running);
    m_cancelButton->setEnabled(!m_running);
}

void AskSectionView::updateCard() {
    m_card->setVisible(hasPendingCard());
    if (!hasPendingCard())
        return;
    const NibbetCommandEnvelope& command = *m_pendingCommand;
    m_cardAction->setText(command.action);
    m_cardRisk->setText(NibbetRiskLevels::rawValue(command.risk));
    m_cardSummary->setText(actionSummary(command));
    const auto outcome = m_pendingDecision->outcome;
    m_primaryButton->setText(outcome == NibbetActionDecision::Outcome::needsApproval
                                 ? QStringLiteral("Approve && Run")
                                 : QStringLiteral("Run"));
    m_primaryButton->setVisible(outcome != NibbetActionDecision::Outcome::deny);
    m_dryRunButton->setVisible(outcome != NibbetActionDecision::Outcome::deny);
}
