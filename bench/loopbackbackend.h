// SPDX-License-Identifier: MIT
#pragma once

#include "backend/backendsettingsholder.h"

#include <QProcess>
#include <QString>

#include <sys/resource.h>

// Runs loopbackbackend.py in a process of its own, so that what the benchmark's process
// spends is ours alone.
class LoopbackBackend {
public:
    LoopbackBackend();
    ~LoopbackBackend();
    bool isRunning() const { return m_port != 0; }
    // Backend settings that point at it.
    const BackendSettingsHolder& settings() const { return m_settings; }

private:
    QProcess m_process;
    quint16 m_port = 0;
    BackendSettingsHolder m_settings;
};

// User plus system CPU seconds this process has used.
inline double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
