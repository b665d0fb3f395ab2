// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>

#include <optional>

// A running application as the mood rules see it: on Linux the id is the desktop-entry id
// when known, else the window's WM_CLASS instance; the name is the entry's Name, else the
// WM_CLASS class.
struct RunningApplication {
    std::optional<QString> appId;
    std::optional<QString> name;
    qint64 pid = 0;
    friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

// The active application and its activation notifications.
class Workspace : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual std::optional<RunningApplication> activeApplication() = 0;

Q_SIGNALS:
    // Another application came to the front.
    void activeApplicationChanged(const RunningApplication& app);
};
