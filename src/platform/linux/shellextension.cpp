// SPDX-License-Identifier: MIT
#include "platform/linux/shellextension.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QFileInfo>
#include <QRegularExpression>

QString ShellExtension::ownerOf(QDBusConnection& bus, const QString& name) {
    if (!bus.isConnected() || !bus.interface())
        return {};
    const QDBusReply<QString> owner = bus.interface()->serviceOwner(name);
    return owner.isValid() ? owner.value() : QString();
}

// Any process can take the name first and feed us a false front app, which decides whether
// perception sees a private one; only the shell itself knows the focused window.
QString ShellExtension::shellOwner(QDBusConnection& bus) {
    const QString owner = ownerOf(bus, service);
    if (owner.isEmpty())
        return {};
    const QDBusReply<uint> pid = bus.interface()->servicePid(owner);
    if (!pid.isValid())
        return {};
    // The link reads "… (deleted)" once an upgrade has replaced the running binary.
    QString executable = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid.value())).symLinkTarget();
    executable.remove(QRegularExpression(QStringLiteral(" \\(deleted\\)$")));
    return QFileInfo(executable).fileName() == QLatin1String("gnome-shell") ? owner : QString();
}
