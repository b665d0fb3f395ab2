// SPDX-License-Identifier: MIT
#pragma once

#include <QAction>
#include <QObject>

#include <functional>

class QWidget;

// The application's menu commands as keyboard shortcuts of its ordinary windows: Ctrl+Q
// quits. Undo, redo, cut, copy, paste and select all are the text fields' own (Qt's
// standard keys), so they are not taken here and reach the focused field.
class MainMenu : public QObject {
    Q_OBJECT
public:
    explicit MainMenu(std::function<void()> quit, QObject* parent = nullptr);

    // Gives `window` the shortcuts while it has the focus.
    void installOn(QWidget& window);
    QAction& quitAction() { return m_quit; }

private:
    QAction m_quit;
};
