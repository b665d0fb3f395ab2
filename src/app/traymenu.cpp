// SPDX-License-Identifier: MIT
#include "app/traymenu.h"

#include "app/menuitems.h"

#include <QMenu>

void TrayMenu::fill(QMenu& menu, const State& state, const Actions& actions) {
    if (!state.backendStatus.isEmpty()) {
        MenuItems::add(menu, state.backendStatus, actions.setUpBackend);
        menu.addSeparator();
    }
    QAction* nibbet = MenuItems::add(menu, QStringLiteral("Open Nibbet…"), actions.openNibbet);
    nibbet->setCheckable(state.perceptionEnabled);
    nibbet->setChecked(state.perceptionEnabled);
    // While it looks, the user can see so and stop it from here.
    if (state.perceptionEnabled) {
        QMenu* remember = menu.addMenu(QStringLiteral("Remember my day: on"));
        QAction* pause =
            MenuItems::add(*remember, QStringLiteral("Pause for an hour"), actions.pausePerception);
        pause->setEnabled(!state.perceptionPaused);
        MenuItems::add(*remember, QStringLiteral("Turn off"), actions.turnOffPerception);
    }
    MenuItems::add(menu, QStringLiteral("Nibbet, say hi 👋"), actions.sayHi);
    menu.addSeparator();
    if (state.petHidden)
        MenuItems::add(menu, QStringLiteral("Show Quib"), actions.toggleHidden);
    QAction* login =
        MenuItems::add(menu, QStringLiteral("Launch at Login"), actions.toggleLaunchAtLogin);
    login->setCheckable(true);
    login->setChecked(state.launchAtLogin);
    QAction* through =
        MenuItems::add(menu, QStringLiteral("Let Clicks Through"), actions.toggleClickThrough);
    through->setCheckable(true);
    through->setChecked(state.clickThrough);
    MenuItems::add(menu, QStringLiteral("Settings…"), actions.openSettings);
    menu.addSeparator();
    MenuItems::add(menu, QStringLiteral("Check for Updates…"), actions.checkForUpdates);
    MenuItems::add(menu, QStringLiteral("About Tamsel"), actions.about);
    MenuItems::add(menu, QStringLiteral("Reset Quib… (start over)"), actions.reset);
    QAction* quit = MenuItems::add(menu, QStringLiteral("Quit Tamsel"), actions.quit);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
}
