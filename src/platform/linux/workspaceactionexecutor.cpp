// SPDX-License-Identifier: MIT
#include "platform/linux/workspaceactionexecutor.h"

#include "platform/desktopentries.h"
#include "platform/linux/desktoplauncher.h"

bool WorkspaceActionExecutor::openURL(const QUrl& url) {
    return DesktopLauncher::openUrl(url);
}

std::optional<QString> WorkspaceActionExecutor::findApplication(const QString& appId) {
    if (const auto entry = DesktopEntries().findById(appId))
        return entry->path;
    return std::nullopt;
}

std::optional<QString> WorkspaceActionExecutor::applicationNamed(const QString& name) {
    if (const auto entry = DesktopEntries().findByName(name))
        return entry->path;
    return std::nullopt;
}

void WorkspaceActionExecutor::openApplication(const QString& location) {
    // Only a location this executor found is launched: it must still be an installed entry.
    const DesktopEntries installed;
    for (const DesktopEntry& entry : installed.entries()) {
        if (entry.path == location) {
            DesktopLauncher::launch(entry);
            return;
        }
    }
}
