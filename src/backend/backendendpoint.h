// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// One function of the hosted backend: its path under the base URL, how long a request may
// wait, and which answer statuses count as success.
struct BackendEndpoint {
    enum class Success { exactly200, any2xx };

    QString path;
    double timeout = 0; // seconds
    Success success = Success::exactly200;

    bool accepts(int status) const;

    static BackendEndpoint generateImage();
    static BackendEndpoint assistantPlan();
    static BackendEndpoint observeScreen();
    static BackendEndpoint ritual();
};
