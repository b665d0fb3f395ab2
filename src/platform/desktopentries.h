// SPDX-License-Identifier: MIT
#pragma once

#include "platform/desktopentry.h"

#include <QList>
#include <QStringList>

#include <optional>

// The applications installed for this user: the desktop entries of the XDG applications
// folders, earlier folders masking later ones by desktop-file id. Requested text is only
// ever compared with the ids and names found there; it never becomes a path.
class DesktopEntries {
public:
    // $XDG_DATA_HOME/applications, then $XDG_DATA_DIRS/*/applications, then the Flatpak
    // export and snap folders when $XDG_DATA_DIRS does not list them already.
    static QStringList applicationFolders();
    // mimeapps.list files from the most to the least important.
    static QStringList mimeAppsFiles();

    explicit DesktopEntries(const QStringList& folders = applicationFolders(),
                            const QStringList& mimeApps = mimeAppsFiles());

    // The launchable entry with exactly this desktop-file id ("firefox" or "firefox.desktop").
    std::optional<DesktopEntry> findById(const QString& id) const;
    // The first launchable entry whose Name or file name is `name`, ignoring case.
    std::optional<DesktopEntry> findByName(const QString& name) const;
    // The launchable entries that answer to `words` the way people name an application,
    // ignoring case, best first: the desktop id; the Name; the StartupWMClass or the
    // executable; the id's last part (a Flatpak-style "org.mozilla.firefox" for "firefox"),
    // the GenericName or a Keyword; then a Name or id that extends the words ("Firefox" for
    // "Firefox ESR", "firefox" for "firefox-esr"). Entries of one rank keep folder order.
    QList<DesktopEntry> matching(const QString& words) const;
    // Whether some launchable application is registered for URLs of `scheme`.
    bool hasSchemeHandler(const QString& scheme) const;

    const QList<DesktopEntry>& entries() const { return m_entries; }

private:
    QList<DesktopEntry> m_entries; // every id once, in folder order
    QStringList m_mimeApps;
};
