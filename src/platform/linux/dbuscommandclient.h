// SPDX-License-Identifier: MIT
#pragma once

#include "platform/appcommand.h"

#include <QDBusConnection>
#include <QObject>

#include <memory>

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;
class QTimer;

// The other end: sends one command to the running copy. The copy may have just taken the
// single-instance lock and not yet its bus name, so the client waits for the name a while.
class DBusCommandClient : public QObject {
    Q_OBJECT
public:
    explicit DBusCommandClient(QDBusConnection connection, QObject* parent = nullptr);
    ~DBusCommandClient() override;

    // Answers with finished() once, on the event loop.
    void send(const AppCommand& command, int patienceMs = 5000);

Q_SIGNALS:
    // `error` says why nothing was delivered.
    void finished(bool delivered, const QString& error);

private:
    void call();
    void finish(bool delivered, const QString& error);

    QDBusConnection m_connection;
    AppCommand m_command;
    QDBusServiceWatcher* m_watcher = nullptr;
    QTimer* m_patience = nullptr;
    bool m_calling = false;
    bool m_done = false;
};
