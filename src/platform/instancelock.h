// SPDX-License-Identifier: MIT
#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// One running copy per user: a lock file in the runtime folder. A lock left by a copy that
// crashed is stale (its process is gone) and is taken over.
class InstanceLock {
public:
    explicit InstanceLock(QString path = defaultPath());
    bool tryAcquire();
    static QString defaultPath();
    // Waits up to `timeoutMs` for the copy holding the lock at `path` to end; false when it
    // still runs.
    static bool waitUntilFree(const QString& path, int timeoutMs);

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};
