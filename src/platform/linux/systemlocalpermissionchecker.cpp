// SPDX-License-Identifier: MIT
#include "platform/linux/systemlocalpermissionchecker.h"

#include "platform/desktopentries.h"

#include <QFileInfo>

bool SystemLocalPermissionChecker::isGranted(const QString& permission) {
    if (permission == QLatin1String("automation:Messages"))
        return DesktopEntries().hasSchemeHandler(QStringLiteral("sms"));
    if (permission == QLatin1String("shell")) {
        const QFileInfo zsh(QStringLiteral("/bin/zsh"));
        return zsh.exists() && zsh.isExecutable();
    }
    return false;
}
