// SPDX-License-Identifier: MIT
#include "memory/memorystore.h"

#include "platform/scheduler.h"
#include "platform/standardfolders.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

constexpr int maxContentCharacters = 500;
constexpr int todayEnough = 10;
constexpr qint64 fallbackWindowSeconds = 129600; // 36 hours

// The diary is private: only its owner may list the folder or read the file.
constexpr QFile::Permissions folderPermissions =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions filePermissions = QFile::ReadOwner | QFile::WriteOwner;

QString firstCharacters(const QString& text, int count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int kept = 0;
    while (kept < count && finder.toNextBoundary() >= 0)
        ++kept;
    return finder.position() < 0 ? text : text.left(finder.position());
}

void createPrivateFolder(const QString& path) {
    QDir dir(path);
    if (dir.exists())
        return;
    const QString parent = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(parent))
        return;
    QDir(parent).mkdir(QFileInfo(path).fileName(), folderPermissions);
}

} // namespace

MemoryStore::MemoryStore(const QString& directory, Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler) {
    const QString folder = directory.isEmpty() ? StandardFolders::appDataDir() : directory;
    createPrivateFolder(folder);
    m_fileName = folder + QStringLiteral("/memory.jsonl");
    load();
}

MemoryStore::~MemoryStore() = default;

void MemoryStore::load() {
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return;
    QList<MemoryEntry> loaded;
    loaded.reserve(bytes.count('\n') + 1);
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        if (end > start) {
            if (auto entry = MemoryEntry::decode(QByteArrayView(bytes).sliced(start, end - start)))
                loaded.append(std::move(*entry));
        }
        start = end + 1;
    }
    if (loaded.size() > maxEntries)
        loaded = loaded.sliced(loaded.size() - maxEntries);
    m_entries = std::move(loaded);
    Q_EMIT entriesChanged();
}

void MemoryStore::record(const QString& kind, const std::optional<QString>& app,
                         const QString& content) {
    const QString trimmed = content.trimmed();
    if (trimmed.isEmpty() || !m_recording)
        return;
    MemoryEntry entry{QUuid::createUuid(), m_scheduler.wallTime().toUTC(), kind, app,
                      firstCharacters(trimmed, maxContentCharacters)};
    m_entries.append(entry);
    Q_EMIT entriesChanged();
    append(entry);
    if (m_entries.size() > maxEntries)
        compact();
}

void MemoryStore::append(const MemoryEntry& entry) {
    const QByteArray line = entry.encode();
    if (!m_appendHandle) {
        auto file = std::make_unique<QFile>(m_fileName);
        // Created private; appending never moves back over what is already written.
        if (!file->open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered,
                        filePermissions))
            return;
        // A crash mid-write can leave a torn last line; start on a line of our own so the
        // new memory is not glued to it.
        if (file->size() > 0 && file->seek(file->size() - 1)) {
            char last = '\n';
            if (file->getChar(&last) && last != '\n')
                file->write("\n", 1);
        }
        m_appendHandle = std::move(file);
    }
    if (m_appendHandle->write(line) != line.size())
        m_appendHandle.reset(); // reopen next time, which also ends a partial line
}

void MemoryStore::compact() {
    if (m_entries.size() > maxEntries) {
        m_entries = m_entries.sliced(m_entries.size() - maxEntries);
        Q_EMIT entriesChanged();
    }
    m_appendHandle.reset();
    QByteArray all;
    all.reserve(m_entries.size() * 160);
    for (const MemoryEntry& entry : std::as_const(m_entries))
        all += entry.encode();
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.setPermissions(filePermissions);
    file.write(all);
    file.commit();
}

QList<MemoryEntry> MemoryStore::since(const QDateTime& date) const {
    const qint64 cutoff = date.toMSecsSinceEpoch();
    QList<MemoryEntry> result;
    for (const MemoryEntry& entry : m_entries)
        if (entry.ts.toMSecsSinceEpoch() >= cutoff)
            result.append(entry);
    return result;
}

QStringList MemoryStore::promptContext(int maxLines) const {
    const QDateTime now = m_scheduler.wallTime();
    const QDateTime startOfToday = now.toLocalTime().date().startOfDay();
    const qint64 todayFrom = startOfToday.toMSecsSinceEpoch();
    const auto today = std::count_if(m_entries.cbegin(), m_entries.cend(), [&](const auto& e) {
        return e.ts.toMSecsSinceEpoch() >= todayFrom;
    });
    return contextLines(today < todayEnough ? since(now.addSecs(-fallbackWindowSeconds))
                                            : since(startOfToday),
                        maxLines);
}

void MemoryStore::clear() {
    m_entries.clear();
    Q_EMIT entriesChanged();
    m_appendHandle.reset();
    QFile::remove(m_fileName);
}

QStringList MemoryStore::contextLines(const QList<MemoryEntry>& entries, int limit) {
    const QLocale locale;
    const QList<MemoryEntry> last =
        entries.size() > limit ? entries.sliced(entries.size() - std::max(limit, 0)) : entries;
    QStringList lines;
    QString lastDay;
    for (const MemoryEntry& entry : last) {
        const QDateTime local = entry.ts.toLocalTime();
        const QString day = locale.toString(local, QStringLiteral("ddd MMM d"));
        if (day != lastDay) {
            lines.append(QStringLiteral("— ") + day + QStringLiteral(" —"));
            lastDay = day;
        }
        QString line = locale.toString(local, QStringLiteral("HH:mm"));
        if (entry.app)
            line += QStringLiteral(" [") + *entry.app + QLatin1Char(']');
        line += QLatin1Char(' ') + entry.content;
        lines.append(line);
    }
    return lines;
}
