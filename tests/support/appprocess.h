// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>

#include <memory>
#include <optional>

// The real tamsel binary started for an end-to-end test, with its trace switched on and its
// standard error collected line by line.
class AppProcess {
public:
    explicit AppProcess(QProcessEnvironment env = QProcessEnvironment::systemEnvironment());
    ~AppProcess();

    void start(const QStringList& args = {});
    // Waits until a trace line matches; returns its match (invalid when it timed out).
    QRegularExpressionMatch waitForLine(const QRegularExpression& pattern, int timeoutMs = 10000);
    bool waitForExit(int timeoutMs);
    QStringList lines() const { return m_lines; }
    QProcess& process() { return m_process; }
    QProcessEnvironment& environment() { return m_env; }

    static QString binary();

private:
    void readLines();

    QProcessEnvironment m_env;
    QProcess m_process;
    QByteArray m_partial;
    QStringList m_lines;
    qsizetype m_scanned = 0;
};

// Runs a command to completion and returns its standard output, trimmed.
QString runTool(const QString& program, const QStringList& args, int timeoutMs = 5000);
// The X11 id of the first shown window whose title contains `title`, once there is one (empty
// after `timeoutMs`).
QString waitForWindow(const QString& title, int timeoutMs);
// The X11 id of the pet's panel window (as xdotool prints it); empty while it has none.
QString petWindowId();
// The window manager states (_NET_WM_STATE) of the pet's panel window, as xprop prints them.
QString petWindowStates();
// Where the pet's panel window is on the X server: its top-left corner in pixels, y down.
std::optional<QPoint> petWindowPosition();

// Starts the binary as a copy of its own (QUIB_INSTANCE) with `env`, and waits for its first
// frame; none when that never came.
std::unique_ptr<AppProcess> startPetCopy(QProcessEnvironment env);
