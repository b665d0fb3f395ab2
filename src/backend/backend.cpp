// SPDX-License-Identifier: MIT
#include "backend/backend.h"

#include "backend/backendsettings.h"

namespace {

BackendRequest build(const BackendSettings& settings, const QString& url, double timeout) {
    BackendRequest request;
    request.url = QUrl(url, QUrl::StrictMode);
    request.method = QByteArrayLiteral("POST");
    request.timeout = timeout;
    request.headers = {
        {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")},
        {QByteArrayLiteral("apikey"), settings.apiKey().toUtf8()},
        {QByteArrayLiteral("x-quib-secret"), settings.sharedSecret().toUtf8()},
    };
    return request;
}

} // namespace

BackendRequest Backend::request(const QString& url, double timeout) {
    return build(BackendSettings::current(), url, timeout);
}

QString Backend::endpointUrl(const BackendEndpoint& endpoint) {
    return BackendSettings::current().baseUrl() + endpoint.path;
}

BackendRequest Backend::request(const BackendEndpoint& endpoint) {
    return request(endpointUrl(endpoint), endpoint.timeout);
}

BackendRequest Backend::request(const BackendSettings& settings, const QString& url,
                                double timeout) {
    return build(settings, url, timeout);
}
