// SPDX-License-Identifier: MIT
#include "platform/desktopentries.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QStandardPaths>

namespace {
const QLatin1String suffix(".desktop");

// A requested text that could name a path is never looked up.
bool isSafeRequest(const QString& text) {
    return !text.isEmpty() && !text.contains(QLatin1Char('/')) && !text.contains(QChar(0));
}

QString withoutSuffix(const QString& id) {
    return id.endsWith(suffix) ? id.chopped(suffix.size()) : id;
}

// The ids listed under `group` for `mime` in one mimeapps.list file.
QStringList associations(const QString& file, QLatin1String group, const QString& mime) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    bool inGroup = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line.mid(1).chopped(1) == group;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inGroup || eq <= 0 || line.left(eq).trimmed() != mime)
            continue;
        for (const QString& id : line.mid(eq + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            out.append(id.trimmed());
    }
    return out;
}
} // namespace

QStringList DesktopEntries::applicationFolders() {
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    const QStringList packaged = {
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
            QStringLiteral("/flatpak/exports/share/applications"),
        QStringLiteral("/var/lib/flatpak/exports/share/applications"),
        QStringLiteral("/var/lib/snapd/desktop/applications")};
    for (const QString& folder : packaged)
        if (!folders.contains(folder))
            folders.append(folder);
    return folders;
}

QStringList DesktopEntries::mimeAppsFiles() {
    QStringList names;
    for (const QString& desktop :
         qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        names.append(desktop.toLower() + QStringLiteral("-mimeapps.list"));
    names.append(QStringLiteral("mimeapps.list"));
    QStringList files;
    for (const QString& dir :
         QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        for (const QString& name : names)
            files.append(dir + QLatin1Char('/') + name);
    for (const QString& dir :
         QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation))
        for (const QString& name : names)
            files.append(dir + QLatin1Char('/') + name);
    return files;
}

DesktopEntries::DesktopEntries(const QStringList& folders, const QStringList& mimeApps)
    : m_mimeApps(mimeApps) {
    QSet<QString> seen;
    for (const QString& folder : folders) {
        const QDir root(folder);
        QStringList paths;
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext())
            paths.append(it.next());
        paths.sort();
        for (const QString& path : paths) {
            QString id = root.relativeFilePath(path);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            if (seen.contains(id))
                continue;
            seen.insert(id);
            if (const auto entry = DesktopEntry::read(path, id))
                m_entries.append(*entry);
        }
    }
}

std::optional<DesktopEntry> DesktopEntries::findById(const QString& id) const {
    if (!isSafeRequest(id))
        return std::nullopt;
    const QString wanted = id.endsWith(suffix) ? id : id + suffix;
    for (const DesktopEntry& entry : m_entries)
        if (entry.id == wanted)
            return entry.isLaunchable() ? std::optional(entry) : std::nullopt;
    return std::nullopt;
}

std::optional<DesktopEntry> DesktopEntries::findByName(const QString& name) const {
    if (!isSafeRequest(name))
        return std::nullopt;
    for (const DesktopEntry& entry : m_entries) {
        if (!entry.isLaunchable())
            continue;
        const QString fileName = entry.path.section(QLatin1Char('/'), -1);
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0 ||
            fileName.compare(name, Qt::CaseInsensitive) == 0 ||
            withoutSuffix(fileName).compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return std::nullopt;
}

bool DesktopEntries::hasSchemeHandler(const QString& scheme) const {
    const QString mime = QStringLiteral("x-scheme-handler/") + scheme;
    QSet<QString> removed;
    QSet<QString> listed;
    for (const QString& file : m_mimeApps) {
        for (const QString& id : associations(file, QLatin1String("Removed Associations"), mime))
            removed.insert(id);
        for (const QString& id : associations(file, QLatin1String("Default Applications"), mime))
            listed.insert(id);
        for (const QString& id : associations(file, QLatin1String("Added Associations"), mime))
            listed.insert(id);
    }
    for (const DesktopEntry& entry : m_entries) {
        if (!entry.isLaunchable() || removed.contains(entry.id))
            continue;
        if (listed.contains(entry.id) || entry.mimeTypes.contains(mime))
            return true;
    }
    return false;
}
