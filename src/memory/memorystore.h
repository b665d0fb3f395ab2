// SPDX-License-Identifier: MIT
#pragma once

#include "memory/memoryentry.h"

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>

class QFile;
class Scheduler;

// The private diary of the user's day: short time-stamped notes in one append-only file of
// JSON lines (memory.jsonl), newest 4000 kept. The file only ever gains whole lines; a memory
// that cannot be written (a full disk) stays in memory and is written, in order, once the
// disk takes it again, and writeFailed() says so once. The file is kept private (0600), never
// written through a symbolic link, and trimmed back to 4000 lines on a worker thread once it
// holds a tenth more.
class MemoryStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<MemoryEntry> entries READ entries NOTIFY entriesChanged)
    Q_PROPERTY(int unwrittenCount READ unwrittenCount NOTIFY unwrittenCountChanged)
    Q_PROPERTY(bool trimming READ isTrimming NOTIFY trimmingChanged)

public:
    static constexpr int maxEntries = 4000;
    // Lines over maxEntries the file may hold before it is trimmed.
    static constexpr int trimMargin = maxEntries / 10;
    // Seconds between tries to write what could not be written.
    static constexpr double retrySeconds = 60;

    // `directory` empty: the app's data folder (the app's own store, made once at start).
    // Times come from `scheduler`'s wall clock.
    MemoryStore(const QString& directory, Scheduler& scheduler, QObject* parent = nullptr);
    ~MemoryStore() override;

    const QList<MemoryEntry>& entries() const { return m_entries; }
    QString fileName() const { return m_fileName; }
    // Memories kept only in memory until the file takes them.
    int unwrittenCount() const { return static_cast<int>(m_unwritten.size()); }
    bool isTrimming() const { return m_trimPending; }

    // Trims `content` and keeps its first 500 user-perceived characters; blank content
    // records nothing.
    // Nothing while recording is off.
    void record(const QString& kind, const std::optional<QString>& app, const QString& content);
    // Whether record() writes: off while "Remember my day" is off, whoever records.
    bool recording() const { return m_recording; }
    void setRecording(bool on) { m_recording = on; }
    // The entries recorded at or after `date`, oldest first.
    QList<MemoryEntry> since(const QDateTime& date) const;
    // The digest sent to the backend: today's memories, or the last 36 hours' when today has
    // fewer than ten, as day headers and "HH:mm [App] content" lines.
    QStringList promptContext(int maxLines) const;
    void clear();

    // The last `limit` memories as lines, each day opened by a "— Tue May 7 —" header, in
    // the user's locale and time zone.
    static QStringList contextLines(const QList<MemoryEntry>& entries, int limit);

Q_SIGNALS:
    void entriesChanged();
    void unwrittenCountChanged();
    void trimmingChanged();
    // A memory could not be written; once until everything is written again.
    void writeFailed();

private:
    void load();
    // Writes the unwritten memories in order, stopping at the first that fails.
    void writeUnwritten();
    bool appendLine(const QByteArray& line);
    bool openAppendHandle();
    void startTrim();
    void trimFinished();
    void noteFailure();
    void setUnwritten(QList<MemoryEntry> unwritten);

    Scheduler& m_scheduler;
    QList<MemoryEntry> m_entries;
    QString m_fileName;
    std::unique_ptr<QFile> m_appendHandle;
    // Lines in the file, as far as this store knows.
    qsizetype m_fileLines = 0;
    QList<MemoryEntry> m_unwritten;
    QFutureWatcher<bool> m_trim;
    // A trim whose outcome is still to be taken in, the lines it writes and how many of
    // m_unwritten are among them.
    bool m_trimPending = false;
    qsizetype m_trimLines = 0;
    qsizetype m_unwrittenInTrim = 0;
    bool m_failureTold = false;
    bool m_retryPending = false;
    bool m_recording = true;
};
