// SPDX-License-Identifier: MIT
#pragma once

#include "platform/localactionexecuting.h"

// The desktop's own handlers: URLs through xdg-open, applications from the desktop entries
// of the XDG applications folders (a location is the entry's file path), found by the words
// people use for them (DesktopEntries::matching), launched from their Exec line without a
// shell.
class WorkspaceActionExecutor : public LocalActionExecuting {
public:
    bool openURL(const QUrl& url) override;
    std::optional<QString> findApplication(const QString& appId) override;
    std::optional<QString> applicationNamed(const QString& name) override;
    QString applicationTitle(const QString& location) override;
    int applicationsAnswering(const QString& words) override;
    void openApplication(const QString& location) override;
};
