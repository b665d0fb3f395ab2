// SPDX-License-Identifier: MIT
#include "platform/instancelock.h"

#include <QDir>

#include <unistd.h>

InstanceLock::InstanceLock(QString path)
    : m_path(std::move(path)) {}

QString InstanceLock::defaultPath() {
    // The runtime folder is per user and cleared at logout; /tmp with the uid otherwise.
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !QDir(dir).exists())
        dir = QDir::tempPath();
    return dir + QStringLiteral("/tamsel-%1.lock").arg(getuid());
}

bool InstanceLock::tryAcquire() {
    m_lock = std::make_unique<QLockFile>(m_path);
    // Only a live holder blocks; QLockFile removes the lock of a process that is gone.
    m_lock->setStaleLockTime(0);
    return m_lock->tryLock(0);
}

bool InstanceLock::waitUntilFree(const QString& path, int timeoutMs) {
    QLockFile lock(path);
    lock.setStaleLockTime(0);
    if (!lock.tryLock(timeoutMs))
        return false;
    lock.unlock();
    return true;
}
