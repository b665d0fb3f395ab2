// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QString>

// Where our GNOME Shell extension answers on the session bus.
namespace ShellExtension {
inline const QString service = QStringLiteral("org.tamsel.Shell");
inline const QString path = QStringLiteral("/org/tamsel/Shell");
inline const QString interfaceName = QStringLiteral("org.tamsel.Shell");

// The connection that owns `name` now; empty when none does.
QString ownerOf(QDBusConnection& bus, const QString& name);

// The owner of `service` when it is the gnome-shell process; empty otherwise.
QString shellOwner(QDBusConnection& bus);
} // namespace ShellExtension
