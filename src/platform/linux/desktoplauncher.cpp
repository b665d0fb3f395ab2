// SPDX-License-Identifier: MIT
#include "platform/linux/desktoplauncher.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

bool DesktopLauncher::launch(const DesktopEntry& entry) {
    const std::optional<QStringList> arguments =
        DesktopEntry::execArguments(entry.exec, entry.name, entry.icon, entry.path);
    if (!entry.isLaunchable() || !arguments)
        return false;
    QStringList rest = *arguments;
    const QString program = rest.takeFirst();
    const QString workingDirectory =
        entry.workingDirectory.isEmpty() ? QDir::homePath() : entry.workingDirectory;
    return QProcess::startDetached(program, rest, workingDirectory);
}

bool DesktopLauncher::openUrl(const QUrl& url) {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty() || !url.isValid())
        return false;
    return QProcess::startDetached(opener, {url.toString(QUrl::FullyEncoded)});
}
