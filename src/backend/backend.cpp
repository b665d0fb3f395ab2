// SPDX-License-Identifier: MIT
#include "backend/backend.h"

#include "backend/backendsettings.h"

Backend::Backend(const BackendSettings& settings)
    : m_settings(settings) {}

BackendRequest Backend::request(const QString& url, double timeout) const {
    BackendRequest request;
    request.url = QUrl(url, QUrl::StrictMode);
    request.method = QByteArrayLiteral("POST");
    request.timeout = timeout;
    request.headers = {
        {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")},
        {QByteArrayLiteral("apikey"), m_settings.apiKey().toUtf8()},
        {QByteArrayLiteral("x-quib-secret"), m_settings.sharedSecret().toUtf8()},
    };
    return request;
}

QString Backend::endpointUrl(const BackendEndpoint& endpoint) const {
    return m_settings.baseUrl() + endpoint.path;
}

BackendRequest Backend::request(const BackendEndpoint& endpoint) const {
    BackendRequest built = request(endpointUrl(endpoint), endpoint.timeout);
    built.exchangeTimeout = endpoint.exchangeTimeout;
    return built;
}
