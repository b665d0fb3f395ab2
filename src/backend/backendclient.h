// SPDX-License-Identifier: MIT
#pragma once

#include "backend/backendendpoint.h"
#include "backend/backendreply.h"
#include "backend/backendrequest.h"
#include "backend/backendsettings.h"
#include "platform/httptransport.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>
#include <optional>

class BackendSettingsHolder;
class Scheduler;

// The app's HTTP client for the backend: one per run, made by the composition root and lent to
// every feature that asks the backend something. Each send reads the settings holder as it is
// then and takes its timeouts from the endpoint (BackendEndpoint is the one table). It keeps
// no cache, cookies or credentials on disk.
class BackendClient : public QObject {
    Q_OBJECT

public:
    BackendClient(const BackendSettingsHolder& settings, Scheduler& scheduler,
                  QObject* parent = nullptr);
    ~BackendClient() override;

    // The settings the next request goes out with.
    BackendSettings settings() const;
    // Whether the next request can go out at all (the settings have no problem()). While the
    // key and the secret are still to be read from the keyring, a usable address is enough.
    bool isConfigured() const;
    // isConfigured() once a key and a secret still to be read are known.
    QCoro::Task<bool> ready();

    // Sends `body` to `endpoint` once, never retried: a POST with the JSON content type and
    // the key and the secret of the settings as they are now, bounded by the endpoint's
    // timeouts. The answer comes back whatever its status; no backend configured, an address
    // that may not carry the secret, no connection, a timeout or an answer over
    // Backend::maxAnswerBytes come back as a transport failure.
    QCoro::Task<BackendReply> send(BackendEndpoint endpoint, QByteArray body);
    // send(), keeping only the body of an answer whose status `endpoint` accepts; none after a
    // transport failure or any other status.
    QCoro::Task<std::optional<QByteArray>> acceptedBody(BackendEndpoint endpoint, QByteArray body);
    // Sends `request` exactly as built, with its own URL, method, headers and timeouts (tests
    // and tools that send what no feature does); the settings' problem still stops it.
    QCoro::Task<BackendReply> send(BackendRequest request);

Q_SIGNALS:
    // After every exchange that went out (or was refused by the settings), with what came back.
    void exchangeEnded(const BackendReply& reply);

private:
    const BackendSettingsHolder& m_settings;
    Scheduler& m_scheduler;
    std::unique_ptr<HttpTransport> m_transport;
};
