// SPDX-License-Identifier: MIT
#pragma once

#include "platform/desktopentries.h"
#include "platform/workspace.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// Names a window's application after the installed desktop entries: the id is the entry's
// desktop-file id (`org.gnome.Terminal`) when one matches the window's WM_CLASS, else the
// WM_CLASS instance; the name is the entry's Name, else the WM_CLASS class. Browser ids come
// out normalised (BrowserIds). The folders are read once and again when one of them changes.
class WindowApplications {
public:
    // Searches these "applications" folders; for the same id the earlier folder wins.
    explicit WindowApplications(QStringList applicationDirs = DesktopEntries::applicationFolders());

    // Id and name of the application whose window has this WM_CLASS (pid left 0).
    RunningApplication identify(const QString& instance, const QString& wmClass);

private:
    struct Entry {
        QString id;
        QString name;
        QString startupWMClass;
    };

    void reloadIfChanged();
    void load();
    const Entry* match(const QString& instance, const QString& wmClass) const;

    QStringList m_dirs;
    QList<QDateTime> m_dirTimes;
    bool m_loaded = false;
    QList<Entry> m_entries;
};
