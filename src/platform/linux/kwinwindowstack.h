// SPDX-License-Identifier: MIT
#pragma once

#include "platform/linux/windowapplications.h"
#include "platform/windowstack.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>

#include <memory>

// The windows of a KDE Plasma Wayland session, where no protocol tells a client where they
// are: our KWin script (KWinScript) sends the list of those shown now, bottom to top, each
// with its frame, to this object each time it changes. Lists are taken only from the KWin
// connection trusted at start.
class KWinWindowStack : public QObject, public WindowStack, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tamsel.Windows")
public:
    static constexpr const char* path = "/org/tamsel/Windows";

    // None when KWin is not on the bus. Listens before the script is loaded: it sends its
    // first list at once.
    static std::unique_ptr<KWinWindowStack> create(QDBusConnection bus);
    // Takes lists on `bus` only from the connection `senderUniqueName`.
    KWinWindowStack(QDBusConnection bus, const QString& senderUniqueName);
    ~KWinWindowStack() override;

    // The last list the script sent; none before the first.
    QCoro::Task<std::optional<QList<StackedWindow>>> windows() override;

    // The script's list, JSON (an array of {x, y, width, height, instance, wmClass, title,
    // pid, active}), as windows named like the front application; none when it is not of
    // that form.
    static std::optional<QList<StackedWindow>> decode(const QByteArray& json,
                                                      WindowApplications& entries);

public Q_SLOTS:
    // The windows shown now changed.
    Q_SCRIPTABLE void Windows(const QString& json);

private:
    QDBusConnection m_bus;
    QString m_sender;
    WindowApplications m_entries;
    std::optional<QList<StackedWindow>> m_windows;
};
