// SPDX-License-Identifier: MIT
#include "platform/linux/processlifecycle.h"

#include "platform/trace.h"

#include <QCoreApplication>
#include <QProcess>

ProcessLifecycle::ProcessLifecycle(QString program, QStringList relaunchArguments)
    : m_program(std::move(program))
    , m_relaunchArguments(std::move(relaunchArguments)) {}

void ProcessLifecycle::terminate() {
    QCoreApplication::quit();
}

void ProcessLifecycle::relaunch() {
    // The new copy outlives whatever reads this one's output: writing to a closed pipe would
    // end it, so it writes nowhere. A failure to start leaves the app ended, as a reset
    // promised.
    QProcess process;
    process.setProgram(m_program);
    process.setArguments(m_relaunchArguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const bool started = process.startDetached();
    TAMSEL_TRACE() << "App.relaunch = " << (started ? "started" : "failed");
    terminate();
}
