// SPDX-License-Identifier: MIT
#include "app/appcommandhandler.h"

#include "app/appcontroller.h"
#include "pet/petstate.h"
#include "platform/appcommand.h"

AppCommandHandler::AppCommandHandler(AppController& controller)
    : m_controller(controller) {}

void AppCommandHandler::perform(const AppCommand& command) {
    switch (command.verb) {
    case AppCommand::Verb::panel:
        m_controller.showNibbetPanel(command.text);
        break;
    case AppCommand::Verb::addCharacter:
        m_controller.showAddCharacter();
        break;
    case AppCommand::Verb::settings:
        m_controller.showSettings();
        break;
    case AppCommand::Verb::sayHi:
        m_controller.menuRitualNow();
        break;
    case AppCommand::Verb::hide:
        if (!m_controller.state().isHidden())
            m_controller.toggleHidden();
        break;
    case AppCommand::Verb::quit:
        m_controller.menuQuit();
        break;
    case AppCommand::Verb::show:
    case AppCommand::Verb::none:
    case AppCommand::Verb::help:
    case AppCommand::Verb::version:
        if (m_controller.state().isHidden())
            m_controller.toggleHidden();
        // Back under the pointer too: a pet that lets clicks through cannot be clicked.
        if (m_controller.clickThrough())
            m_controller.setClickThrough(false);
        break;
    }
}
