// SPDX-License-Identifier: MIT
#pragma once

struct AppCommand;
class AppController;

// Carries out a command from the command line, of this copy or of a later one, through the
// controller: the same as the menu item that does it.
class AppCommandHandler {
public:
    explicit AppCommandHandler(AppController& controller);

    void perform(const AppCommand& command);

private:
    AppController& m_controller;
};
