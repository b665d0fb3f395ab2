// SPDX-License-Identifier: MIT
#pragma once

#include "platform/launchatlogin.h"

// Launch at login as an XDG autostart entry: $XDG_CONFIG_HOME/autostart/tamsel.desktop. The
// entry's presence is the switch.
class XdgAutostart : public LaunchAtLogin {
public:
    // `executable`: what the entry starts, normally this program's own path.
    XdgAutostart(QString autostartDir, QString executable);

    static QString defaultDir();
    QString entryPath() const;
    // The entry's text; the program path is quoted, so any path survives the Exec rules.
    static QByteArray entryText(const QString& executable);

    bool isEnabled() const override;
    std::optional<QString> enable() override;
    std::optional<QString> disable() override;

private:
    QString m_dir;
    QString m_executable;
};
