// SPDX-License-Identifier: MIT
#pragma once

#include "platform/httptransport.h"

#include <memory>

class QNetworkAccessManager;
class Scheduler;

// The transport on Qt's network access manager, made by the module's factory. No disk cache,
// cookies in memory only; it never waits for connectivity: without a route a request fails
// at once.
class QtHttpTransport : public HttpTransport {
public:
    explicit QtHttpTransport(Scheduler& scheduler);
    ~QtHttpTransport() override;

    QCoro::Task<Response> send(Request request) override;

private:
    Scheduler& m_scheduler;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};
