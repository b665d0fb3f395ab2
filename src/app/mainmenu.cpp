// SPDX-License-Identifier: MIT
#include "app/mainmenu.h"

#include <QWidget>

MainMenu::MainMenu(std::function<void()> quit, QObject* parent)
    : QObject(parent)
    , m_quit(QStringLiteral("Quit Tamsel")) {
    m_quit.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_quit.setShortcutContext(Qt::WindowShortcut);
    connect(&m_quit, &QAction::triggered, this, [quit = std::move(quit)] {
        if (quit)
            quit();
    });
}

void MainMenu::installOn(QWidget& window) {
    window.addAction(&m_quit);
}
