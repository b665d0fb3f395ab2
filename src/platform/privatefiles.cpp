// SPDX-License-Identifier: MIT
#include "platform/privatefiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {
// Owner, group and other; Qt's "user" bits repeat the owner's.
constexpr QFile::Permissions ownerGroupOther(0x7077);
} // namespace

void PrivateFiles::createFolder(const QString& path) {
    QDir dir(path);
    if (dir.exists())
        return;
    const QString parent = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(parent))
        return;
    QDir(parent).mkdir(QFileInfo(path).fileName(), folderPermissions);
}

void PrivateFiles::tighten(const QString& fileName) {
    const QFileInfo info(fileName);
    if (info.exists() && !info.isSymLink() &&
        (info.permissions() & ownerGroupOther) != filePermissions)
        QFile::setPermissions(fileName, filePermissions);
}

bool PrivateFiles::write(const QString& fileName, const QByteArray& bytes) {
    // QSaveFile would write to where a link points.
    if (QFileInfo(fileName).isSymLink() && !QFile::remove(fileName))
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(filePermissions);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
