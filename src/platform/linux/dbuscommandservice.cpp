// SPDX-License-Identifier: MIT
#include "platform/linux/dbuscommandservice.h"

#include "platform/trace.h"

#include <QDBusServiceWatcher>

DBusCommandService::DBusCommandService(QDBusConnection connection,
                                       std::function<void(const AppCommand&)> handler,
                                       QObject* parent)
    : QObject(parent)
    , m_connection(std::move(connection))
    , m_handler(std::move(handler)) {}

DBusCommandService::~DBusCommandService() {
    if (m_ownsName)
        m_connection.unregisterService(serviceName);
    m_connection.unregisterObject(objectPath);
}

bool DBusCommandService::registerOnBus() {
    if (!m_connection.isConnected())
        return false;
    if (!m_connection.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots))
        return false;
    takeName();
    if (!m_ownsName) {
        // A copy that is quitting (a relaunch after a reset) may hold it for a moment longer.
        auto* watcher = new QDBusServiceWatcher(serviceName, m_connection,
                                                QDBusServiceWatcher::WatchForUnregistration, this);
        connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this, watcher] {
            takeName();
            if (m_ownsName)
                watcher->deleteLater();
        });
    }
    return true;
}

void DBusCommandService::takeName() {
    m_ownsName = m_connection.registerService(serviceName);
    if (m_ownsName)
        TAMSEL_TRACE() << "CommandService.name = " << serviceName;
}

void DBusCommandService::deliver(AppCommand::Verb verb, std::optional<QString> text) {
    AppCommand command;
    command.verb = verb;
    if (text && !text->trimmed().isEmpty())
        command.text = std::move(text);
    if (m_handler)
        m_handler(command);
}

void DBusCommandService::Panel(const QString& text) {
    deliver(AppCommand::Verb::panel, text);
}

void DBusCommandService::AddCharacter() {
    deliver(AppCommand::Verb::addCharacter);
}

void DBusCommandService::Settings() {
    deliver(AppCommand::Verb::settings);
}

void DBusCommandService::SayHi() {
    deliver(AppCommand::Verb::sayHi);
}

void DBusCommandService::Show() {
    deliver(AppCommand::Verb::show);
}

void DBusCommandService::Hide() {
    deliver(AppCommand::Verb::hide);
}

void DBusCommandService::Quit() {
    deliver(AppCommand::Verb::quit);
}
