// SPDX-License-Identifier: MIT
#pragma once

#include "memory/memoryentry.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>

class QFile;
class Scheduler;

// The private diary of the user's day: short time-stamped notes in one append-only file of
// JSON lines (memory.jsonl), newest 4000 kept. File errors are swallowed: the diary never
// reports one and never stops the app.
class MemoryStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<MemoryEntry> entries READ entries NOTIFY entriesChanged)

public:
    static constexpr int maxEntries = 4000;

    // `directory` empty: the app's data folder (the app's own store, made once at start).
    // Times come from `scheduler`'s wall clock.
    MemoryStore(const QString& directory, Scheduler& scheduler, QObject* parent = nullptr);
    ~MemoryStore() override;

    const QList<MemoryEntry>& entries() const { return m_entries; }
    QString fileName() const { return m_fileName; }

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

private:
    void load();
    void append(const MemoryEntry& entry);
    void compact();

    Scheduler& m_scheduler;
    QList<MemoryEntry> m_entries;
    QString m_fileName;
    std::unique_ptr<QFile> m_appendHandle;
    bool m_recording = true;
};
