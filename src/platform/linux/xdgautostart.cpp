// SPDX-License-Identifier: MIT
#include "platform/linux/xdgautostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

XdgAutostart::XdgAutostart(QString autostartDir, QString executable)
    : m_dir(std::move(autostartDir))
    , m_executable(std::move(executable)) {}

QString XdgAutostart::defaultDir() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart");
}

QString XdgAutostart::entryPath() const {
    return m_dir + QStringLiteral("/tamsel.desktop");
}

QByteArray XdgAutostart::entryText(const QString& executable) {
    // Inside double quotes the Exec key wants ", `, $ and \ escaped with a backslash; the
    // key's own string escaping then doubles every backslash, and % is written %%.
    QString quoted;
    for (const QChar c : executable) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$'))
            quoted += QLatin1String("\\\\");
        else if (c == QLatin1Char('\\'))
            quoted += QLatin1String("\\\\\\");
        else if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Tamsel\n"
                          "Comment=Your desktop kitten\n"
                          "Exec=\"%1\"\n"
                          "Icon=org.tamsel.Tamsel\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(quoted)
        .toUtf8();
}

bool XdgAutostart::isEnabled() const {
    return QFileInfo::exists(entryPath());
}

std::optional<QString> XdgAutostart::enable() {
    if (!QDir().mkpath(m_dir))
        return QStringLiteral("cannot create the folder %1").arg(m_dir);
    QSaveFile file(entryPath());
    if (!file.open(QIODevice::WriteOnly) || file.write(entryText(m_executable)) < 0 ||
        !file.commit())
        return QStringLiteral("cannot write %1: %2").arg(entryPath(), file.errorString());
    return std::nullopt;
}

std::optional<QString> XdgAutostart::disable() {
    QFile file(entryPath());
    if (!file.exists() || file.remove())
        return std::nullopt;
    return QStringLiteral("cannot remove %1: %2").arg(entryPath(), file.errorString());
}
