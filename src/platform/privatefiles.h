// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Files only their owner may read, as the diary and the kept picture are: the folder 0700, the
// files 0600, and a symbolic link where such a file belongs replaced, never written through.
namespace PrivateFiles {
constexpr QFile::Permissions folderPermissions =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions filePermissions = QFile::ReadOwner | QFile::WriteOwner;

// Creates `path` (its parents as usual) readable by its owner only, unless it exists.
void createFolder(const QString& path);
// An older file that others may read is made private again; a link is left alone.
void tighten(const QString& fileName);
// Puts `bytes` in place as a fresh private file at once, so the old file stays whole when this
// fails. Safe on any thread.
bool write(const QString& fileName, const QByteArray& bytes);
} // namespace PrivateFiles
