// SPDX-License-Identifier: MIT
#pragma once

#include "platform/appcommand.h"

#include <QDBusConnection>
#include <QObject>

#include <functional>

// The running copy's end of `tamsel --verb`: the object /org/tamsel/Tamsel under the name
// org.tamsel.Tamsel on the session bus. Each method hands its command to `handler`, also when
// the caller asked for no reply and is gone by then (keyboard shortcut daemons call so). The
// session bus lets only the user's own processes connect, so callers are not asked who they
// are.
class DBusCommandService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tamsel.Tamsel")
public:
    static inline const QString serviceName = QStringLiteral("org.tamsel.Tamsel");
    static inline const QString objectPath = QStringLiteral("/org/tamsel/Tamsel");
    static inline const QString interfaceName = QStringLiteral("org.tamsel.Tamsel");

    DBusCommandService(QDBusConnection connection, std::function<void(const AppCommand&)> handler,
                       QObject* parent = nullptr);
    ~DBusCommandService() override;

    // Exports the object and takes the name. When a copy that is going away still holds the
    // name, it is taken as soon as that copy lets go. False when there is no bus.
    bool registerOnBus();
    bool ownsName() const { return m_ownsName; }

public Q_SLOTS:
    // An empty text opens Nibbet without a prefill.
    Q_SCRIPTABLE void Panel(const QString& text);
    Q_SCRIPTABLE void AddCharacter();
    Q_SCRIPTABLE void Settings();
    Q_SCRIPTABLE void SayHi();
    Q_SCRIPTABLE void Show();
    Q_SCRIPTABLE void Hide();
    Q_SCRIPTABLE void Quit();

private:
    void deliver(AppCommand::Verb verb, std::optional<QString> text = std::nullopt);
    void takeName();

    QDBusConnection m_connection;
    std::function<void(const AppCommand&)> m_handler;
    bool m_ownsName = false;
};
