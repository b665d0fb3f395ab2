// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AskSectionView;
class AskSession;
class AssistantPlanning;
class LocalActionRunner;
class LocalIdentity;
class MemorySectionView;
class MemoryStore;
class Rituals;
class SaidLog;
class Scheduler;
class ScreenPerception;
class SwitchButton;
class Workspace;
class QPushButton;
class QVBoxLayout;

// The assistant window: a header with Done, the conversation, the check-ins switch and what
// Nibbet watches and remembers, in one scrolling column.
class NibbetPanelView : public QWidget {
    Q_OBJECT

public:
    // What the panel's sections work with; all of it outlives the panel.
    struct Services {
        ScreenPerception& perception;
        Rituals& rituals;
        MemoryStore& memory;
        LocalActionRunner& runner;
        LocalIdentity& identity;
        Scheduler& scheduler;
        Workspace& workspace;
        // What Quib said lately, shown in the panel.
        SaidLog& said;
        // Makes the planner of a new conversation.
        std::function<std::shared_ptr<AssistantPlanning>()> makePlanner;
    };
    static constexpr int width = 480;
    static constexpr int height = 640;

    NibbetPanelView(std::optional<QString> initialPrompt, const Services& services,
                    std::function<void()> onClose, QWidget* parent = nullptr);

    AskSectionView* askSection() const { return m_ask; }
    MemorySectionView* memorySection() const { return m_memory; }
    SwitchButton* checkInsSwitch() const { return m_checkIns; }
    QPushButton* doneButton() const { return m_done; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void updateSaid();

    std::function<void()> m_onClose;
    SaidLog& m_said;
    QVBoxLayout* m_saidRows = nullptr;
    AskSession* m_session = nullptr;
    AskSectionView* m_ask = nullptr;
    MemorySectionView* m_memory = nullptr;
    SwitchButton* m_checkIns = nullptr;
    QPushButton* m_done = nullptr;
    bool m_painted = false;
};
