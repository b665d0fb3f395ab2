// SPDX-License-Identifier: MIT
#include "backend/backendclient.h"

#include "backend/backend.h"
#include "backend/backendsettings.h"
#include "platform/scheduler.h"
#include "platform/trace.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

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

BackendClient::BackendClient(const BackendSettings& settings, Scheduler& scheduler,
                             double requestTimeout, std::optional<double> resourceTimeout,
                             QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_scheduler(scheduler)
    , m_requestTimeout(requestTimeout)
    , m_resourceTimeout(resourceTimeout)
    , m_manager(new QNetworkAccessManager(this)) {
    // The manager has no disk cache unless one is set, and its cookie jar lives in memory.
    m_manager->setTransferTimeout(milliseconds(requestTimeout));
}

BackendClient::~BackendClient() = default;

std::unique_ptr<BackendClient> BackendClient::makeSharedClient(const BackendSettings& settings,
                                                               Scheduler& scheduler) {
    return std::make_unique<BackendClient>(settings, scheduler, 60);
}

std::unique_ptr<BackendClient> BackendClient::makePlannerClient(const BackendSettings& settings,
                                                                Scheduler& scheduler) {
    return std::make_unique<BackendClient>(settings, scheduler, 20, 20);
}

std::unique_ptr<BackendClient> BackendClient::makePerceptionClient(const BackendSettings& settings,
                                                                   Scheduler& scheduler) {
    // The network manager never waits for connectivity: without a route it fails at once.
    return std::make_unique<BackendClient>(settings, scheduler, 30);
}

std::unique_ptr<BackendClient> BackendClient::makeRitualsClient(const BackendSettings& settings,
                                                                Scheduler& scheduler) {
    return std::make_unique<BackendClient>(settings, scheduler, 30);
}

QCoro::Task<BackendReply> BackendClient::send(BackendRequest request) {
    const QString settingsProblem = m_settings.problem();
    if (!settingsProblem.isEmpty())
        co_return transportFailure(settingsProblem);
    const QString urlProblem = BackendSettings::urlProblem(request.url);
    if (!urlProblem.isEmpty())
        co_return transportFailure(urlProblem);

    QNetworkRequest networkRequest(request.url);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    networkRequest.setTransferTimeout(
        milliseconds(request.timeout > 0 ? request.timeout : m_requestTimeout));
    // A redirect would carry the key and the secret to wherever it points.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::ManualRedirectPolicy);

    QNetworkReply* reply =
        m_manager->sendCustomRequest(networkRequest, request.method, request.body);
    bool tooLarge = false;
    bool overResourceTime = false;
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
    Timer resourceTimer;
    if (m_resourceTimeout)
        resourceTimer = m_scheduler.after(*m_resourceTimeout, [&] {
            overResourceTime = true;
            reply->abort();
        });

    co_await reply;

    BackendReply answer;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (tooLarge)
        answer.transportError = QStringLiteral("The backend's answer is larger than %1 MiB.")
                                    .arg(Backend::maxAnswerBytes / (1024 * 1024));
    else if (overResourceTime)
        answer.transportError =
            QStringLiteral("The backend did not answer within %1 seconds.").arg(*m_resourceTimeout);
    else if (reply->error() == QNetworkReply::TimeoutError ||
             reply->error() == QNetworkReply::OperationCanceledError)
        answer.transportError = QStringLiteral("The backend did not answer in time.");
    else if (isTransportError(reply->error()))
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
    co_return answer;
}
