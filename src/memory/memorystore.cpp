// SPDX-License-Identifier: MIT
#include "memory/memorystore.h"

#include "platform/privatefiles.h"
#include "platform/scheduler.h"
#include "platform/standardfolders.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTextBoundaryFinder>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

constexpr int maxContentCharacters = 500;
constexpr int todayEnough = 10;
constexpr qint64 fallbackWindowSeconds = 129600; // 36 hours

QString firstCharacters(const QString& text, int count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int kept = 0;
    while (kept < count && finder.toNextBoundary() >= 0)
        ++kept;
    return finder.position() < 0 ? text : text.left(finder.position());
}

// Runs on a worker thread: `entries` as a fresh private file put in place at once.
bool writeWhole(const QString& fileName, const QList<MemoryEntry>& entries) {
    QByteArray all;
    all.reserve(entries.size() * 160);
    for (const MemoryEntry& entry : entries)
        all += entry.encode();
    return PrivateFiles::write(fileName, all);
}

} // namespace

MemoryStore::MemoryStore(const QString& directory, Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler) {
    const QString folder = directory.isEmpty() ? StandardFolders::appDataDir() : directory;
    PrivateFiles::createFolder(folder);
    m_fileName = folder + QStringLiteral("/memory.jsonl");
    PrivateFiles::tighten(m_fileName);
    load();
    connect(&m_trim, &QFutureWatcher<bool>::finished, this, &MemoryStore::trimFinished);
}

// Quitting: a trim in flight is seen through and what is unwritten gets one more try.
MemoryStore::~MemoryStore() {
    for (int round = 0; round < 2 && m_trimPending; ++round) {
        m_trim.waitForFinished();
        trimFinished();
    }
}

void MemoryStore::load() {
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return;
    m_fileLines = bytes.count('\n') + (bytes.endsWith('\n') ? 0 : 1);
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
    if (m_entries.size() > maxEntries)
        m_entries = m_entries.sliced(m_entries.size() - maxEntries);
    Q_EMIT entriesChanged();
    QList<MemoryEntry> unwritten = m_unwritten;
    unwritten.append(entry);
    // What is over the cap would be trimmed from the file anyway.
    if (unwritten.size() > maxEntries)
        unwritten = unwritten.sliced(unwritten.size() - maxEntries);
    setUnwritten(std::move(unwritten));
    writeUnwritten();
}

void MemoryStore::writeUnwritten() {
    // A trim in flight writes them, or they follow it.
    if (m_trimPending || m_unwritten.isEmpty())
        return;
    if (QFileInfo(m_fileName).isSymLink()) {
        startTrim();
        return;
    }
    qsizetype written = 0;
    for (const MemoryEntry& entry : std::as_const(m_unwritten)) {
        if (!appendLine(entry.encode()))
            break;
        ++written;
    }
    m_fileLines += written;
    setUnwritten(m_unwritten.sliced(written));
    if (!m_unwritten.isEmpty()) {
        noteFailure();
        return;
    }
    m_failureTold = false;
    if (m_fileLines > maxEntries + trimMargin)
        startTrim();
}

bool MemoryStore::appendLine(const QByteArray& line) {
    if (!m_appendHandle && !openAppendHandle())
        return false;
    const qint64 before = m_appendHandle->size();
    if (m_appendHandle->write(line) == line.size())
        return true;
    // A full disk may have taken part of the line: it comes off again, so the file holds
    // whole lines only.
    m_appendHandle->resize(before);
    m_appendHandle.reset();
    return false;
}

bool MemoryStore::openAppendHandle() {
    auto file = std::make_unique<QFile>(m_fileName);
    // Created private; appending never moves back over what is already written.
    if (!file->open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered,
                    PrivateFiles::filePermissions))
        return false;
    // A crash mid-write can leave a torn last line; start on a line of our own so the new
    // memory is not glued to it.
    if (file->size() > 0 && file->seek(file->size() - 1)) {
        char last = '\n';
        if (file->getChar(&last) && last != '\n' && file->write("\n", 1) != 1)
            return false;
    }
    m_appendHandle = std::move(file);
    return true;
}

void MemoryStore::startTrim() {
    m_appendHandle.reset();
    m_trimPending = true;
    m_trimLines = m_entries.size();
    m_unwrittenInTrim = m_unwritten.size();
    Q_EMIT trimmingChanged();
    m_trim.setFuture(QtConcurrent::run(&writeWhole, m_fileName, m_entries));
}

void MemoryStore::trimFinished() {
    if (!m_trimPending)
        return;
    m_trimPending = false;
    const bool written = m_trim.result();
    Q_EMIT trimmingChanged();
    if (!written) {
        // The file is as it was. Nothing lost while all was appended before; the next memory
        // tries again.
        if (!m_unwritten.isEmpty())
            noteFailure();
        return;
    }
    m_fileLines = m_trimLines;
    setUnwritten(m_unwritten.sliced(m_unwrittenInTrim));
    if (m_unwritten.isEmpty())
        m_failureTold = false;
    writeUnwritten();
}

void MemoryStore::noteFailure() {
    if (!m_retryPending) {
        m_retryPending = true;
        m_scheduler.afterGuarded(this, retrySeconds, [this] {
            m_retryPending = false;
            writeUnwritten();
        });
    }
    if (!m_failureTold) {
        m_failureTold = true;
        Q_EMIT writeFailed();
    }
}

void MemoryStore::setUnwritten(QList<MemoryEntry> unwritten) {
    const bool changed = unwritten.size() != m_unwritten.size();
    m_unwritten = std::move(unwritten);
    if (changed)
        Q_EMIT unwrittenCountChanged();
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
    // A trim in flight would bring the file back.
    m_trim.waitForFinished();
    if (m_trimPending) {
        m_trimPending = false;
        Q_EMIT trimmingChanged();
    }
    m_entries.clear();
    Q_EMIT entriesChanged();
    setUnwritten({});
    m_failureTold = false;
    m_fileLines = 0;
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
