// SPDX-License-Identifier: MIT
#pragma once

#include "platform/linux/windowapplications.h"
#include "platform/windowstack.h"

#include <QDBusConnection>
#include <QString>

#include <memory>

class QDBusMessage;

// The windows of GNOME's Wayland session, where no protocol tells a client where they are:
// our Shell extension lists those shown now, bottom to top, each with its frame in the
// pixels of a screenshot of the whole desktop. Asked only of the gnome-shell process that
// owned the extension's name at start.
class ShellWindowStack : public WindowStack {
public:
    // None when the extension is not enabled.
    static std::unique_ptr<ShellWindowStack> create(QDBusConnection bus);
    ShellWindowStack(QDBusConnection bus, const QString& shellUniqueName);

    // None while the extension refuses us (until it has checked who we are) or gives no answer.
    QCoro::Task<std::optional<QList<StackedWindow>>> windows() override;

    // The extension's answer to Windows as windows named like the front application; none
    // when it is an error or not of the form the extension sends.
    static std::optional<QList<StackedWindow>> decode(const QDBusMessage& reply,
                                                      WindowApplications& entries);

private:
    QDBusConnection m_bus;
    QString m_shell;
    WindowApplications m_entries;
};
