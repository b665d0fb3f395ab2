// SPDX-License-Identifier: MIT
#pragma once

#include "platform/lifecycle.h"

#include <QString>
#include <QStringList>

// Quits the application's event loop; a relaunch first starts this program again, detached,
// with an option that makes it wait for the single-instance lock this copy gives up on exit.
class ProcessLifecycle : public Lifecycle {
public:
    ProcessLifecycle(QString program, QStringList relaunchArguments);
    void terminate() override;
    void relaunch() override;

private:
    QString m_program;
    QStringList m_relaunchArguments;
};
