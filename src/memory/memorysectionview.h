// SPDX-License-Identifier: MIT
#pragma once

#include "memory/sentpicturewindow.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class MemoryStore;
class ScreenPerception;
class SwitchButton;
class Workspace;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// What Nibbet watches and remembers, and the user's controls over it: the Remember-my-day
// switch, what is being watched right now, the newest memories with a button that forgets
// them all, the applications that are never watched, and the last picture sent.
class MemorySectionView : public QWidget {
    Q_OBJECT

public:
    static constexpr int shownMemories = 8;
    // The line under the memories: how many, where they are kept and what leaves the computer.
    static QString countLine(qsizetype count);

    MemorySectionView(ScreenPerception& perception, MemoryStore& memory, Workspace& workspace,
                      QWidget* parent = nullptr);

    std::optional<QString> forgetState() const { return m_forgetState; }
    // Forgets every memory and says how many were forgotten.
    void forgetEverything();
    // Asks once whether to forget everything (Cancel is the default), then forgets on "Forget".
    void askToForgetEverything();
    // Adds the typed word to the never-watch list and empties the field.
    void addTypedExclusion();
    // Opens the last picture sent in a window of its own, or says why there is none.
    void showLastPicture();
    // The window showing the last picture sent, while it is open.
    SentPictureWindow* pictureWindow() const { return m_pictureWindow; }
    // What the section said of the last picture instead of showing it; empty when it showed it.
    QString lastPictureNote() const;

    // The controls, for tests and the panel's tab order.
    SwitchButton* perceptionSwitch() const { return m_switch; }
    QPushButton* forgetButton() const { return m_forgetButton; }
    QLineEdit* exclusionField() const { return m_exclusionField; }
    QPushButton* addButton() const { return m_addButton; }
    QPushButton* excludeFrontButton() const { return m_excludeFront; }
    QPushButton* lastPictureButton() const { return m_lastPicture; }

private:
    void buildLayout();
    void updatePerception();
    void updateMemories();
    void updateExclusions();
    void updateFrontApplication();

    ScreenPerception& m_perception;
    MemoryStore& m_memory;
    Workspace& m_workspace;
    std::optional<QString> m_forgetState;
    std::optional<QString> m_frontName;

    SwitchButton* m_switch = nullptr;
    QLabel* m_switchCaption = nullptr;
    QWidget* m_warning = nullptr;
    QWidget* m_rightNow = nullptr;
    QLabel* m_watching = nullptr;
    QLabel* m_observation = nullptr;
    QLabel* m_windowsNote = nullptr;
    QVBoxLayout* m_memoryRows = nullptr;
    QPushButton* m_forgetButton = nullptr;
    QLabel* m_forgetLabel = nullptr;
    QVBoxLayout* m_exclusionRows = nullptr;
    QLineEdit* m_exclusionField = nullptr;
    QPushButton* m_addButton = nullptr;
    QPushButton* m_excludeFront = nullptr;
    QPushButton* m_lastPicture = nullptr;
    QLabel* m_lastPictureNote = nullptr;
    QPointer<SentPictureWindow> m_pictureWindow;
};
