// SPDX-License-Identifier: MIT
#include "platform/linux/desktopentries.h"

#include "platform/linux/browserids.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

namespace {

// The keys we use from a desktop file's [Desktop Entry] group.
struct DesktopFile {
    QString type;
    QString name;
    QString startupWMClass;
    bool hidden = false;
};

QString unescape(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i].unicode()) {
        case 's':
            out += QLatin1Char(' ');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        default:
            out += value[i];
            break;
        }
    }
    return out;
}

DesktopFile readDesktopFile(const QString& path) {
    DesktopFile file;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return file;
    bool inMainGroup = false;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inMainGroup || eq <= 0 || line.startsWith(QLatin1Char('#')))
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = unescape(line.mid(eq + 1).trimmed());
        if (key == QLatin1String("Type"))
            file.type = value;
        else if (key == QLatin1String("Name"))
            file.name = value;
        else if (key == QLatin1String("StartupWMClass"))
            file.startupWMClass = value;
        else if (key == QLatin1String("Hidden"))
            file.hidden = value == QLatin1String("true");
    }
    return file;
}

bool sameName(const QString& a, const QString& b) {
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

DesktopEntries::DesktopEntries(QStringList applicationDirs)
    : m_dirs(std::move(applicationDirs)) {}

QStringList DesktopEntries::standardApplicationDirs() {
    QStringList dirs;
    for (const QString& data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        dirs << data + QStringLiteral("/applications");
    dirs << QStringLiteral("/var/lib/snapd/desktop/applications");
    dirs.removeDuplicates();
    return dirs;
}

RunningApplication DesktopEntries::identify(const QString& instance, const QString& wmClass) {
    reloadIfChanged();
    RunningApplication app;
    if (const Entry* entry = match(instance, wmClass)) {
        app.bundleId = BrowserIds::normalize(entry->id);
        if (!entry->name.isEmpty())
            app.name = entry->name;
    } else if (auto browser = BrowserIds::browserId(instance)) {
        app.bundleId = *browser;
    } else if (auto byClass = BrowserIds::browserId(wmClass)) {
        // Firefox's windows are instance "Navigator", class "firefox" (or "firefox-esr").
        app.bundleId = *byClass;
    } else if (!instance.isEmpty()) {
        app.bundleId = instance;
    }
    if (!app.name && !wmClass.isEmpty())
        app.name = wmClass;
    return app;
}

void DesktopEntries::reloadIfChanged() {
    QList<QDateTime> times;
    times.reserve(m_dirs.size());
    for (const QString& dir : m_dirs)
        times << QFileInfo(dir).lastModified();
    if (m_loaded && times == m_dirTimes)
        return;
    m_dirTimes = times;
    load();
}

void DesktopEntries::load() {
    m_loaded = true;
    m_entries.clear();
    QSet<QString> seen;
    for (const QString& dir : m_dirs) {
        QDirIterator it(dir, {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The desktop-file id: the path below the folder with '/' as '-', no suffix.
            QString id = path.mid(dir.size() + 1);
            id.chop(8);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            if (seen.contains(id))
                continue;
            seen.insert(id);
            const DesktopFile file = readDesktopFile(path);
            if (file.hidden || file.type != QLatin1String("Application"))
                continue;
            m_entries << Entry{id, file.name, file.startupWMClass};
        }
    }
}

const DesktopEntries::Entry* DesktopEntries::match(const QString& instance,
                                                   const QString& wmClass) const {
    // Strongest first: the entry names the window class; its id is the instance or the class;
    // the last part of a reverse-DNS id (Flatpak "com.slack.Slack") is.
    const auto find = [this](auto&& pred) -> const Entry* {
        for (const Entry& e : m_entries)
            if (pred(e))
                return &e;
        return nullptr;
    };
    if (auto e = find([&](const Entry& x) {
            return sameName(x.startupWMClass, wmClass) || sameName(x.startupWMClass, instance);
        }))
        return e;
    if (auto e = find([&](const Entry& x) { return sameName(instance, x.id); }))
        return e;
    if (auto e = find([&](const Entry& x) { return sameName(wmClass, x.id); }))
        return e;
    return find([&](const Entry& x) {
        const QString last = x.id.section(QLatin1Char('.'), -1);
        return x.id.contains(QLatin1Char('.')) &&
               (sameName(instance, last) || sameName(wmClass, last));
    });
}
