// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The runner's seam to the desktop: every effect of a local action passes through here.
class LocalActionExecuting {
public:
    virtual ~LocalActionExecuting() = default;
    // Hands `url` to the application registered for its scheme; false when none took it.
    virtual bool openURL(const QUrl& url) = 0;
    // Where the installed application with this id is, or none.
    virtual std::optional<QString> findApplication(const QString& appId) = 0;
    // Where the application called `name` (already trimmed) is, or none.
    virtual std::optional<QString> applicationNamed(const QString& name) = 0;
    // What the user knows the application at `location` as ("Firefox ESR").
    virtual QString applicationTitle(const QString& location) { return location; }
    // How many installed applications answer to `words`; the one findApplication gives is
    // the best of them.
    virtual int applicationsAnswering(const QString&) { return 1; }
    // Launches or activates the application at `location`; the outcome is not checked.
    virtual void openApplication(const QString& location) = 0;
};
