// SPDX-License-Identifier: MIT
#include "platform/desktopentries.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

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

QList<DesktopEntry> DesktopEntries::matching(const QString& words) const {
    const QString wanted = words.simplified();
    if (!isSafeRequest(wanted))
        return {};
    const auto same = [&wanted](const QString& text) {
        return !text.isEmpty() && text.compare(wanted, Qt::CaseInsensitive) == 0;
    };
    // "Firefox" extends to "Firefox ESR", "firefox" to "firefox-esr": the words, then a break.
    const auto extends = [&wanted](const QString& text) {
        if (text.size() <= wanted.size() || !text.startsWith(wanted, Qt::CaseInsensitive))
            return false;
        const QChar next = text.at(wanted.size());
        return !next.isLetterOrNumber();
    };
    const auto rank = [&](const DesktopEntry& entry) -> int {
        const QString id = withoutSuffix(entry.id);
        if (same(id) || same(entry.id))
            return 0;
        if (same(entry.name))
            return 1;
        const QStringList exec =
            DesktopEntry::execArguments(entry.exec, entry.name, entry.icon, entry.path)
                .value_or(QStringList());
        const QString program =
            exec.isEmpty() ? QString() : exec.first().section(QLatin1Char('/'), -1);
        if (same(entry.startupWMClass) || same(program))
            return 2;
        bool keyword = false;
        for (const QString& word : entry.keywords)
            keyword = keyword || same(word);
        if (same(id.section(QLatin1Char('.'), -1)) || same(entry.genericName) || keyword)
            return 3;
        if (extends(entry.name) || extends(id) || extends(id.section(QLatin1Char('.'), -1)))
            return 4;
        return -1;
    };
    QList<std::pair<int, DesktopEntry>> found;
    for (const DesktopEntry& entry : m_entries) {
        if (!entry.isLaunchable())
            continue;
        if (const int r = rank(entry); r >= 0)
            found.append({r, entry});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<DesktopEntry> out;
    for (const auto& [r, entry] : found)
        out.append(entry);
    return out;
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
