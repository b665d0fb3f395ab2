// SPDX-License-Identifier: MIT
#include "platform/linux/shellextension.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>

QString ShellExtension::ownerOf(QDBusConnection& bus, const QString& name) {
    if (!bus.isConnected() || !bus.interface())
        return {};
    const QDBusReply<QString> owner = bus.interface()->serviceOwner(name);
    return owner.isValid() ? owner.value() : QString();
}
