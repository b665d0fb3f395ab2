// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

#include <optional>

class AskSession;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// Shows the conversation with Nibbet: the transcript, the pending action's card with its
// buttons, and the prompt field.
class AskSectionView : public QWidget {
    Q_OBJECT

public:
    // `initialPrompt` is asked once, when the section first shows.
    AskSectionView(std::optional<QString> initialPrompt, AskSession& session,
                   QWidget* parent = nullptr);
    ~AskSectionView() override;

    AskSession& session() const { return m_session; }
    // The initial prompt is Quib's suggestion (from a nudge), not the user's words.
    void setInitialPromptSuggested(bool suggested) { m_initialSuggested = suggested; }

    // The parts of the section, for the panel's tab order and for tests.
    QLineEdit* promptField() const { return m_field; }
    QPushButton* askButton() const { return m_askButton; }
    QPushButton* primaryButton() const { return m_primaryButton; }
    QPushButton* dryRunButton() const { return m_dryRunButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    QFrame* pendingCard() const { return m_card; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void promptChanged();
    // Adds the transcript's lines not shown yet.
    void addLines();
    void applyPaletteColours();
    void buildLayout();
    void updateControls();
    void updateCard();

    std::optional<QString> m_initialPrompt;
    bool m_initialSuggested = false;
    bool m_didPrefill = false;
    AskSession& m_session;
    qsizetype m_shownLines = 0;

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
