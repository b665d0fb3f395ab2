// SPDX-License-Identifier: MIT
#include "platform/linux/workspaceactionexecutor.h"

#include "platform/desktopentries.h"
#include "platform/linux/desktoplauncher.h"

bool WorkspaceActionExecutor::openURL(const QUrl& url) {
    return DesktopLauncher::openUrl(url);
}

std::optional<QString> WorkspaceActionExecutor::findApplication(const QString& words) {
    const QList<DesktopEntry> found = DesktopEntries().matching(words);
    if (found.isEmpty())
        return std::nullopt;
    return found.first().path;
}

QString WorkspaceActionExecutor::applicationTitle(const QString& location) {
    const DesktopEntries installed;
    for (const DesktopEntry& entry : installed.entries())
        if (entry.path == location)
            return entry.name.isEmpty() ? entry.id : entry.name;
    return location;
}

int WorkspaceActionExecutor::applicationsAnswering(const QString& words) {
    return static_cast<int>(DesktopEntries().matching(words).size());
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
