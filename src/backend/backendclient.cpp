// SPDX-License-Identifier: MIT
#include "backend/backendclient.h"

#include "backend/backend.h"
#include "backend/backendsettingsholder.h"
#include "platform/httpmodule.h"
#include "platform/scheduler.h"
#include "platform/trace.h"

#include <QPointer>

namespace {

BackendReply transportFailure(const QString& text) {
    BackendReply reply;
    reply.transportError = text;
    return reply;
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

    // Made for the first request: a run that never asks the backend keeps Qt's network code
    // out of memory.
    if (!m_transport) {
        QString problem;
        m_transport = HttpModule::makeTransport(m_scheduler, problem);
        if (!m_transport)
            co_return transportFailure(problem);
    }
    HttpTransport::Request exchange;
    exchange.url = request.url;
    exchange.method = request.method;
    exchange.headers = request.headers;
    exchange.body = request.body;
    exchange.transferTimeout = request.timeout;
    exchange.deadline = request.exchangeTimeout;
    exchange.maxBytes = Backend::maxAnswerBytes;
    // A redirect would carry the key and the secret to wherever it points.
    exchange.followRedirects = false;
    HttpTransport::Response response = co_await m_transport->send(std::move(exchange));

    BackendReply answer;
    using Failure = HttpTransport::Response::Failure;
    switch (response.failure) {
    case Failure::tooLarge:
        answer.transportError = QStringLiteral("The backend's answer is larger than %1 MiB.")
                                    .arg(Backend::maxAnswerBytes / (1024 * 1024));
        break;
    case Failure::overDeadline:
        answer.transportError = QStringLiteral("The backend did not answer within %1 seconds.")
                                    .arg(*request.exchangeTimeout);
        answer.timedOut = true;
        break;
    case Failure::timedOut:
        answer.transportError = QStringLiteral("The backend did not answer in time.");
        answer.timedOut = true;
        break;
    case Failure::unreachable:
        answer.transportError =
            QStringLiteral("Could not reach the backend: %1").arg(response.errorString);
        break;
    case Failure::none:
        answer.status = response.status;
        answer.body = std::move(response.body);
        break;
    }
    TAMSEL_TRACE() << "Backend " << request.url.path() << " -> "
                   << (answer.isTransportFailure() ? answer.transportError
                                                   : QString::number(answer.status));
    if (self)
        Q_EMIT exchangeEnded(answer);
    co_return answer;
}
