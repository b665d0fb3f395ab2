// SPDX-License-Identifier: MIT
#pragma once

#include "platform/frontwindow.h"
#include "platform/linux/kwinscript.h"
#include "platform/linux/windowapplications.h"
#include "platform/workspace.h"

#include <QDBusConnection>
#include <QDBusContext>

#include <QCoroTask>

#include <memory>

#include <optional>

// The front window as the desktop's own code reports it to us over the session bus, where
// no protocol tells a client: a KWin script of ours calls Activated on this object, our GNOME
// Shell extension sends FocusChanged. Reports are taken only from the one sender trusted at
// start, so no other program on the bus can set the pet's mood.
class BusWorkspace : public Workspace, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tamsel.FrontWindow")
public:
    static constexpr const char* path = "/org/tamsel/FrontWindow";

    // Loads our script into KWin; none when KWin is not on the bus.
    static std::unique_ptr<BusWorkspace> fromKWin(QDBusConnection bus);
    // Follows our GNOME Shell extension; none when it is not enabled.
    static std::unique_ptr<BusWorkspace> fromShellExtension(QDBusConnection bus);

    // Takes reports on `bus` only from the connection `senderUniqueName`.
    BusWorkspace(QDBusConnection bus, const QString& senderUniqueName);
    ~BusWorkspace() override;

    std::optional<RunningApplication> activeApplication() override;
    std::optional<FrontWindow> frontWindow();

public Q_SLOTS:
    // A window came to the front (empty strings: none has focus).
    Q_SCRIPTABLE void Activated(const QString& instance, const QString& wmClass,
                                const QString& title);

private:
    QCoro::Task<> askShellExtension();

    QDBusConnection m_bus;
    std::unique_ptr<KWinScript> m_script;
    QString m_sender;
    WindowApplications m_entries;
    std::optional<RunningApplication> m_announced;
    QString m_instance;
    QString m_wmClass;
    QString m_title;
};
