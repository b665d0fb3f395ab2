// SPDX-License-Identifier: MIT
#pragma once

#include "platform/desktopentry.h"

#include <QUrl>

// Starts applications and hands URLs to the desktop, never through a shell: every
// argument reaches the started program as one argument.
namespace DesktopLauncher {
// Runs the entry's Exec line, parsed and expanded for a launch without files, detached.
bool launch(const DesktopEntry& entry);
// Hands `url` to xdg-open as its single argument; false when it could not be started.
bool openUrl(const QUrl& url);
} // namespace DesktopLauncher
