// SPDX-License-Identifier: MIT
#pragma once

#include "backend/backendendpoint.h"
#include "backend/backendrequest.h"

#include <QString>

class BackendSettings;

// Builds every request to the hosted backend: a POST with the JSON content type, the API
// key and the shared secret of the current BackendSettings.
class Backend {
public:
    Backend() = delete;

    // `url` is the complete endpoint URL, `timeout` in seconds.
    static BackendRequest request(const QString& url, double timeout);
    // The configured base URL followed by the endpoint's path.
    static QString endpointUrl(const BackendEndpoint& endpoint);
    // request(endpointUrl(endpoint), endpoint.timeout)
    static BackendRequest request(const BackendEndpoint& endpoint);
    // The same with the key and the secret of `settings` rather than the current ones.
    static BackendRequest request(const BackendSettings& settings, const QString& url,
                                  double timeout);

    // An answer body above this is a failure rather than a memory burden.
    static constexpr qint64 maxAnswerBytes = 32 * 1024 * 1024;
};
