// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

// One function of the hosted backend: its path under the base URL, how long a request may
// wait, and which answer statuses count as success. The four functions below are the one
// table of the backend's timeouts: BackendClient applies what the endpoint says, nothing else.
struct BackendEndpoint {
    enum class Success { exactly200, any2xx };

    QString path;
    double timeout = 0; // seconds without progress before the request fails
    Success success = Success::exactly200;
    // Seconds the whole exchange may take, however slowly it trickles in. The backend answers
    // all at once when its model is done, so every function allows as long for the whole
    // exchange as it waits for the first byte.
    std::optional<double> exchangeTimeout = std::nullopt;

    bool accepts(int status) const;

    // 300 s without progress and for the whole exchange.
    static BackendEndpoint generateImage();
    // 20 s without progress and 20 s for the whole exchange.
    static BackendEndpoint assistantPlan();
    // 30 s without progress and for the whole exchange.
    static BackendEndpoint observeScreen();
    // 30 s without progress and for the whole exchange.
    static BackendEndpoint ritual();
};
