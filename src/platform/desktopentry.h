// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The [Desktop Entry] group of one .desktop file: the Linux form of an installed
// application. Only the keys that finding and launching an application need are kept.
struct DesktopEntry {
    QString id;   // the desktop-file id: path below the applications folder, '/' as '-'
    QString path; // absolute path of the file
    QString type;
    QString name;         // the unlocalised Name
    QString genericName;  // the unlocalised GenericName ("Web Browser")
    QStringList keywords; // the unlocalised Keywords
    QString exec;
    QString icon;
    QString workingDirectory; // the Path key
    QStringList mimeTypes;
    QString startupWMClass; // the WM_CLASS its windows carry, when the entry says
    bool hidden = false;    // Hidden=true: the entry counts as deleted

    // An application that can be started: Type=Application, not hidden, with an Exec line.
    bool isLaunchable() const;

    // Reads the file at `path`; none when it has no [Desktop Entry] group.
    static std::optional<DesktopEntry> read(const QString& path, const QString& id);
    // Splits an Exec value into program and arguments after the quoting rules of the
    // Desktop Entry format and expands the field codes for a launch without files or URLs.
    // None when the line is malformed (an unterminated quote) or names no program.
    static std::optional<QStringList> execArguments(const QString& exec, const QString& name,
                                                    const QString& icon, const QString& path);

    friend bool operator==(const DesktopEntry&, const DesktopEntry&) = default;
};
