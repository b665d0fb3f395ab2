// SPDX-License-Identifier: MIT
#include "assistant/asksectionview.h"

#include "assistant/asksession.h"
#include "ui/panelstyle.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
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

} // namespace

AskSectionView::AskSectionView(std::optional<QString> initialPrompt, AskSession& session,
                               QWidget* parent)
    : QWidget(parent)
    , m_initialPrompt(std::move(initialPrompt))
    , m_session(session) {
    buildLayout();
    updateControls();
    updateCard();
    connect(&session, &AskSession::promptChanged, this, &AskSectionView::promptChanged);
    connect(&session, &AskSession::transcriptChanged, this, &AskSectionView::addLines);
    connect(&session, &AskSession::busyChanged, this, &AskSectionView::updateControls);
    connect(&session, &AskSession::runningChanged, this, &AskSectionView::updateControls);
    connect(&session, &AskSession::pendingChanged, this, &AskSectionView::updateCard);
}

AskSectionView::~AskSectionView() = default;

void AskSectionView::promptChanged() {
    if (m_field->text() != m_session.prompt())
        m_field->setText(m_session.prompt());
    updateControls();
}

void AskSectionView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_didPrefill || !m_initialPrompt)
        return;
    const QString trimmed = m_initialPrompt->trimmed();
    if (trimmed.isEmpty())
        return;
    m_didPrefill = true;
    m_session.setPrompt(trimmed);
    m_session.plan(m_initialSuggested ? AskSession::Asker::quib : AskSession::Asker::user);
}

void AskSectionView::addLines() {
    const QStringList transcript = m_session.transcript();
    for (; m_shownLines < transcript.size(); ++m_shownLines) {
        auto* label = new QLabel(transcript.at(m_shownLines));
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_lines->addWidget(label);
    }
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
    addLines();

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
    m_primaryButton = new QPushButton(QStringLiteral("Run"));
    m_dryRunButton = new QPushButton(QStringLiteral("Dry Run"));
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"));
    m_primaryButton->setAutoDefault(false);
    m_dryRunButton->setAutoDefault(false);
    m_cancelButton->setAutoDefault(false);
    connect(m_primaryButton, &QPushButton::clicked, this, [this] { m_session.runPending(false); });
    connect(m_dryRunButton, &QPushButton::clicked, this, [this] { m_session.runPending(true); });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { m_session.cancelPending(); });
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
        QStringLiteral("Try: what did I work on today? · open Firefox · message Mom: hi"));
    m_field->setClearButtonEnabled(true);
    connect(m_field, &QLineEdit::textEdited, &m_session, &AskSession::setPrompt);
    PanelStyle::onReturn(m_field, [this] { m_session.plan(); });
    m_askButton = new QPushButton(QStringLiteral("Ask"));
    m_askButton->setAutoDefault(false);
    connect(m_askButton, &QPushButton::clicked, &m_session, [this] { m_session.plan(); });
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
    const bool busy = m_session.busy();
    const bool running = m_session.running();
    m_askButton->setText(busy ? QStringLiteral("…") : QStringLiteral("Ask"));
    m_askButton->setEnabled(!busy && !running && !m_session.prompt().trimmed().isEmpty());
    m_primaryButton->setEnabled(!running);
    m_dryRunButton->setEnabled(!running);
    m_cancelButton->setEnabled(!running);
}

void AskSectionView::updateCard() {
    m_card->setVisible(m_session.hasPendingCard());
    if (!m_session.hasPendingCard())
        return;
    const NibbetCommandEnvelope& command = *m_session.pendingCommand();
    m_cardAction->setText(command.action);
    m_cardRisk->setText(NibbetRiskLevels::rawValue(command.risk));
    const std::optional<QString>& target = m_session.pendingTarget();
    m_cardSummary->setText(AskSession::actionSummary(command) +
                           (target ? QLatin1Char('\n') + *target : QString()));
    const auto outcome = m_session.pendingDecision()->outcome;
    m_primaryButton->setText(outcome == NibbetActionDecision::Outcome::needsApproval
                                 ? QStringLiteral("Approve && Run")
                                 : QStringLiteral("Run"));
    m_primaryButton->setVisible(outcome != NibbetActionDecision::Outcome::deny);
    m_dryRunButton->setVisible(outcome != NibbetActionDecision::Outcome::deny);
}
