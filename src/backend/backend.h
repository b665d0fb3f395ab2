// SPDX-License-Identifier: MIT
#pragma once

#include "backend/backendendpoint.h"
#include "backend/backendrequest.h"

#include <QString>

class BackendSettings;

// Builds every request to the hosted backend: a POST with the JSON content type, the API
// key and the shared secret of the given settings. BackendClient builds its requests with
// it at each send, from the settings as they are then.
class Backend {
public:
    explicit Backend(const BackendSettings& settings);

    // `url` is the complete endpoint URL, `timeout` in seconds; no bound on the whole exchange.
    BackendRequest request(const QString& url, double timeout) const;
    // The configured base URL followed by the endpoint's path.
    QString endpointUrl(const BackendEndpoint& endpoint) const;
    // request(endpointUrl(endpoint), endpoint.timeout), bounded by the endpoint's
    // exchangeTimeout.
    BackendRequest request(const BackendEndpoint& endpoint) const;

    // An answer body above this is a failure rather than a memory burden.
    static constexpr qint64 maxAnswerBytes = 32 * 1024 * 1024;

private:
    const BackendSettings& m_settings;
};
