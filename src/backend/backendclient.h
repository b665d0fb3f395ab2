// SPDX-License-Identifier: MIT
#pragma once

#include "backend/backendreply.h"
#include "backend/backendrequest.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>
#include <optional>

class QNetworkAccessManager;

// An HTTP client for the backend. There is one process-wide client (used by the character
// generator) and each of the planner, screen perception and the check-ins owns one of its
// own. None keeps a cache, cookies or credentials on disk.
class BackendClient : public QObject {
    Q_OBJECT

public:
    // `requestTimeout` applies to requests that carry none of their own; `resourceTimeout`
    // bounds a whole exchange, however slowly it trickles in.
    explicit BackendClient(double requestTimeout,
                           std::optional<double> resourceTimeout = std::nullopt,
                           QObject* parent = nullptr);
    ~BackendClient() override;

    // The process-wide client, created on first use on the calling thread and kept to the end.
    static BackendClient& shared();
    // The planner's: 20 s per request and 20 s for the whole exchange.
    static std::unique_ptr<BackendClient> makePlannerClient();
    // Screen perception's: 30 s per request; fails at once without a network.
    static std::unique_ptr<BackendClient> makePerceptionClient();
    // The check-ins': 30 s per request.
    static std::unique_ptr<BackendClient> makeRitualsClient();

    double requestTimeout() const { return m_requestTimeout; }
    std::optional<double> resourceTimeout() const { return m_resourceTimeout; }

    // Sends `request` once, never retried. The answer comes back whatever its status; no
    // backend configured, an address that may not carry the secret, no connection, a
    // timeout or an answer over Backend::maxAnswerBytes come back as a transport failure.
    QCoro::Task<BackendReply> send(BackendRequest request);

private:
    double m_requestTimeout;
    std::optional<double> m_resourceTimeout;
    QNetworkAccessManager* m_manager;
};
