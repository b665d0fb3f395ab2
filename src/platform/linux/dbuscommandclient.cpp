// SPDX-License-Identifier: MIT
#include "platform/linux/dbuscommandclient.h"

#include "platform/linux/dbuscommandservice.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QTimer>

namespace {

// A call's own answer never takes long; a copy that is stuck does not hold the caller.
constexpr int callTimeoutMs = 5000;

QString methodName(AppCommand::Verb verb) {
    switch (verb) {
    case AppCommand::Verb::panel:
        return QStringLiteral("Panel");
    case AppCommand::Verb::addCharacter:
        return QStringLiteral("AddCharacter");
    case AppCommand::Verb::settings:
        return QStringLiteral("Settings");
    case AppCommand::Verb::sayHi:
        return QStringLiteral("SayHi");
    case AppCommand::Verb::hide:
        return QStringLiteral("Hide");
    case AppCommand::Verb::quit:
        return QStringLiteral("Quit");
    case AppCommand::Verb::show:
    case AppCommand::Verb::none:
    case AppCommand::Verb::help:
    case AppCommand::Verb::version:
        break;
    }
    return QStringLiteral("Show");
}

} // namespace

DBusCommandClient::DBusCommandClient(QDBusConnection connection, QObject* parent)
    : QObject(parent)
    , m_connection(std::move(connection)) {}

DBusCommandClient::~DBusCommandClient() = default;

void DBusCommandClient::send(const AppCommand& command, int patienceMs) {
    m_command = command;
    if (!m_connection.isConnected()) {
        QTimer::singleShot(0, this, [this] { finish(false, QStringLiteral("no session bus")); });
        return;
    }
    if (m_connection.interface()->isServiceRegistered(DBusCommandService::serviceName)) {
        call();
        return;
    }
    m_watcher = new QDBusServiceWatcher(DBusCommandService::serviceName, m_connection,
                                        QDBusServiceWatcher::WatchForRegistration, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this, &DBusCommandClient::call);
    m_patience = new QTimer(this);
    m_patience->setSingleShot(true);
    connect(m_patience, &QTimer::timeout, this,
            [this] { finish(false, QStringLiteral("Tamsel is not running")); });
    m_patience->start(patienceMs);
    // The name may have come between the question and the watch.
    if (m_connection.interface()->isServiceRegistered(DBusCommandService::serviceName))
        call();
}

void DBusCommandClient::call() {
    if (m_done || m_calling)
        return;
    m_calling = true;
    if (m_patience)
        m_patience->stop();
    if (m_watcher)
        m_watcher->setWatchedServices({});
    QDBusMessage message = QDBusMessage::createMethodCall(
        DBusCommandService::serviceName, DBusCommandService::objectPath,
        DBusCommandService::interfaceName, methodName(m_command.verb));
    if (m_command.verb == AppCommand::Verb::panel)
        message << m_command.text.value_or(QString());
    auto* watcher =
        new QDBusPendingCallWatcher(m_connection.asyncCall(message, callTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<> reply = *w;
        w->deleteLater();
        finish(!reply.isError(), reply.isError() ? reply.error().message() : QString());
    });
}

void DBusCommandClient::finish(bool delivered, const QString& error) {
    if (m_done)
        return;
    m_done = true;
    Q_EMIT finished(delivered, error);
}
