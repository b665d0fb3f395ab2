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
    // A failure to start leaves the app ended, as a reset promised.
    const bool started = QProcess::startDetached(m_program, m_relaunchArguments);
    TAMSEL_TRACE() << "App.relaunch = " << (started ? "started" : "failed");
    terminate();
}
