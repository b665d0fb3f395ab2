// SPDX-License-Identifier: MIT
#include "backend/backendclient.h"

#include "backend/backend.h"
#include "backend/backendsettingsholder.h"
#include "platform/scheduler.h"
#include "platform/trace.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <cmath>

namespace {

int milliseconds(double seconds) {
    return static_cast<int>(std::llround(seconds * 1000.0));
}

BackendReply transportFailure(const QString& text) {
    BackendReply reply;
    reply.transportError = text;
    return reply;
}

// Errors up to the proxy range and the protocol range mean no complete answer arrived; the
// content and server ranges are answers with an HTTP status.
bool isTransportError(QNetworkReply::NetworkError error) {
    return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
           error == QNetworkReply::ProtocolUnknownError ||
           error == QNetworkReply::ProtocolInvalidOperationError ||
           error == QNetworkReply::ProtocolFailure;
}

} // namespace

BackendClient::BackendClient(const BackendSettingsHolder& settings, Scheduler& scheduler,
                             QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_scheduler(scheduler) {}

BackendClient::~BackendClient() = default;

BackendSettings BackendClient::settings() const {
    return m_settings.settings();
}

bool BackendClient::isConfigured() const {
    return m_settings.usable();
}

QCoro::Task<bool> BackendClient::ready() {
    const QPointer<BackendClient> self(this);
    co_await m_settings.readPendingSecrets();
    co_return !self.isNull() && isConfigured();
}

QCoro::Task<BackendReply> BackendClient::send(BackendEndpoint endpoint, QByteArray body) {
    const QPointer<BackendClient> self(this);
    co_await m_settings.readPendingSecrets();
    if (!self)
        co_return transportFailure(QStringLiteral("The app is quitting."));
    BackendRequest request = Backend(settings()).request(endpoint);
    request.body = std::move(body);
    co_return co_await send(std::move(request));
}

QCoro::Task<std::optional<QByteArray>> BackendClient::acceptedBody(BackendEndpoint endpoint,
                                                                   QByteArray body) {
    BackendReply reply = co_await send(endpoint, std::move(body));
    if (!reply.succeeded(endpoint))
        co_return std::nullopt;
    co_return std::move(reply.body);
}

QCoro::Task<BackendReply> BackendClient::send(BackendRequest request) {
    const QPointer<BackendClient> guard(this);
    co_await m_settings.readPendingSecrets();
    if (!guard)
        co_return transportFailure(QStringLiteral("The app is quitting."));
    const QString settingsProblem = settings().problem();
    if (!settingsProblem.isEmpty())
        co_return transportFailure(settingsProblem);
    const QString urlProblem = BackendSettings::urlProblem(request.url);
    if (!urlProblem.isEmpty())
        co_return transportFailure(urlProblem);
    const QPointer<BackendClient> self(this);

    QNetworkRequest networkRequest(request.url);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    if (request.timeout > 0)
        networkRequest.setTransferTimeout(milliseconds(request.timeout));
    // A redirect would carry the key and the secret to wherever it points.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::ManualRedirectPolicy);

    // Made for the first request: a run that never asks the backend keeps Qt's network code
    // out of memory. No disk cache unless one is set, and a cookie jar in memory. It never
    // waits for connectivity: without a route a request fails at once.
    if (!m_manager)
        m_manager = new QNetworkAccessManager(this);
    QNetworkReply* reply =
        m_manager->sendCustomRequest(networkRequest, request.method, request.body);
    bool tooLarge = false;
    bool overExchangeTime = false;
    const auto refuseOversize = [&](qint64 size) {
        if (size > Backend::maxAnswerBytes && !tooLarge) {
            tooLarge = true;
            reply->abort();
        }
    };
    connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        refuseOversize(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    connect(reply, &QNetworkReply::downloadProgress, reply,
            [&](qint64 received, qint64 total) { refuseOversize(std::max(received, total)); });
    // Lives in this frame: cancelled once the exchange is over.
    Timer exchangeTimer;
    if (request.exchangeTimeout)
        exchangeTimer = m_scheduler.after(*request.exchangeTimeout, [&] {
            overExchangeTime = true;
            reply->abort();
        });

    co_await reply;

    BackendReply answer;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (tooLarge)
        answer.transportError = QStringLiteral("The backend's answer is larger than %1 MiB.")
                                    .arg(Backend::maxAnswerBytes / (1024 * 1024));
    else if (overExchangeTime) {
        answer.transportError = QStringLiteral("The backend did not answer within %1 seconds.")
                                    .arg(*request.exchangeTimeout);
        answer.timedOut = true;
    } else if (reply->error() == QNetworkReply::TimeoutError ||
               reply->error() == QNetworkReply::OperationCanceledError) {
        answer.transportError = QStringLiteral("The backend did not answer in time.");
        answer.timedOut = true;
    }
    // Qt reports a 400 as a protocol error; an answer with a status is still an answer.
    else if (isTransportError(reply->error()) &&
             !(status.isValid() && reply->error() == QNetworkReply::ProtocolInvalidOperationError))
        answer.transportError =
            QStringLiteral("Could not reach the backend: %1").arg(reply->errorString());
    else {
        answer.status = status.isValid() ? status.toInt() : -1;
        answer.body = reply->readAll();
    }
    TAMSEL_TRACE() << "Backend " << request.url.path() << " -> "
                   << (answer.isTransportFailure() ? answer.transportError
                                                   : QString::number(answer.status));
    reply->deleteLater();
    if (self)
        Q_EMIT exchangeEnded(answer);
    co_return answer;
}
