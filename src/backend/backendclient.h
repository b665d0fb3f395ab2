// SPDX-License-Identifier: MIT
#pragma once

#include "backend/backendreply.h"
#include "backend/backendrequest.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>
#include <optional>

class BackendSettings;
class QNetworkAccessManager;
class Scheduler;

// An HTTP client for the backend. The app makes one process-wide client (used by the
// character generator) and each of the planner, screen perception and the check-ins owns one
// of its own. None keeps a cache, cookies or credentials on disk.
class BackendClient : public QObject {
    Q_OBJECT

public:
    // `requestTimeout` applies to requests that carry none of their own; `resourceTimeout`
    // bounds a whole exchange, however slowly it trickles in.
    BackendClient(const BackendSettings& settings, Scheduler& scheduler, double requestTimeout,
                  std::optional<double> resourceTimeout = std::nullopt, QObject* parent = nullptr);
    ~BackendClient() override;

    // The process-wide one's: 60 s per request.
    static std::unique_ptr<BackendClient> makeSharedClient(const BackendSettings& settings,
                                                           Scheduler& scheduler);
    // The planner's: 20 s per request and 20 s for the whole exchange.
    static std::unique_ptr<BackendClient> makePlannerClient(const BackendSettings& settings,
                                                            Scheduler& scheduler);
    // Screen perception's: 30 s per request; fails at once without a network.
    static std::unique_ptr<BackendClient> makePerceptionClient(const BackendSettings& settings,
                                                               Scheduler& scheduler);
    // The check-ins': 30 s per request.
    static std::unique_ptr<BackendClient> makeRitualsClient(const BackendSettings& settings,
                                                            Scheduler& scheduler);

    double requestTimeout() const { return m_requestTimeout; }
    std::optional<double> resourceTimeout() const { return m_resourceTimeout; }

    // Sends `request` once, never retried. The answer comes back whatever its status; no
    // backend configured, an address that may not carry the secret, no connection, a
    // timeout or an answer over Backend::maxAnswerBytes come back as a transport failure.
    QCoro::Task<BackendReply> send(BackendRequest request);

private:
    const BackendSettings& m_settings;
    Scheduler& m_scheduler;
    double m_requestTimeout;
    std::optional<double> m_resourceTimeout;
    QNetworkAccessManager* m_manager;
};
