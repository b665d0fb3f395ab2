// SPDX-License-Identifier: MIT
#include "platform/network/qthttptransport.h"

#include "platform/scheduler.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>

#include <cmath>

namespace {

// Errors up to the proxy range and the protocol range mean no complete answer arrived; the
// content and server ranges are answers with an HTTP status.
bool isTransportError(QNetworkReply::NetworkError error) {
    return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
           error == QNetworkReply::ProtocolUnknownError ||
           error == QNetworkReply::ProtocolInvalidOperationError ||
           error == QNetworkReply::ProtocolFailure;
}

} // namespace

QtHttpTransport::QtHttpTransport(Scheduler& scheduler)
    : m_scheduler(scheduler)
    , m_manager(std::make_unique<QNetworkAccessManager>()) {}

QtHttpTransport::~QtHttpTransport() = default;

QCoro::Task<HttpTransport::Response> QtHttpTransport::send(Request request) {
    QNetworkRequest networkRequest(request.url);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    if (request.transferTimeout > 0)
        networkRequest.setTransferTimeout(
            static_cast<int>(std::llround(request.transferTimeout * 1000.0)));
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                request.followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                        : QNetworkRequest::ManualRedirectPolicy);

    // Gone with the manager when the transport is; else deleted once control is back in the
    // event loop, not inside its own finished signal.
    const QPointer<QNetworkReply> reply =
        m_manager->sendCustomRequest(networkRequest, request.method, request.body);
    const auto release = qScopeGuard([&] {
        if (reply)
            reply->deleteLater();
    });
    // The first reason to stop early is the one reported.
    Response::Failure stopped = Response::Failure::none;
    const auto stop = [&](Response::Failure why) {
        if (stopped != Response::Failure::none)
            return;
        stopped = why;
        if (reply)
            reply->abort();
    };
    const auto refuseOversize = [&](qint64 size) {
        if (size > request.maxBytes)
            stop(Response::Failure::tooLarge);
    };
    // Its connections end with this frame, even when the exchange is dropped half-way.
    const QObject frame;
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &frame, [&] {
        refuseOversize(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    QObject::connect(
        reply.get(), &QNetworkReply::downloadProgress, &frame,
        [&](qint64 received, qint64 total) { refuseOversize(std::max(received, total)); });
    // Lives in this frame: cancelled once the exchange is over, however slowly it trickled.
    Timer deadline;
    if (request.deadline)
        deadline =
            m_scheduler.after(*request.deadline, [&] { stop(Response::Failure::overDeadline); });

    co_await reply.get();

    Response response;
    if (!reply) {
        response.failure = Response::Failure::unreachable;
        response.errorString = QStringLiteral("The exchange was cancelled.");
        co_return response;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    if (stopped != Response::Failure::none)
        response.failure = stopped;
    else if (error == QNetworkReply::TimeoutError || error == QNetworkReply::OperationCanceledError)
        response.failure = Response::Failure::timedOut;
    // Qt reports a 400 as a protocol error; an answer with a status is still an answer.
    else if (isTransportError(error) &&
             !(status.isValid() && error == QNetworkReply::ProtocolInvalidOperationError))
        response.failure = Response::Failure::unreachable;
    if (error != QNetworkReply::NoError)
        response.errorString = reply->errorString();
    if (response.failure == Response::Failure::none) {
        response.status = status.isValid() ? status.toInt() : -1;
        response.body = reply->readAll();
    }
    co_return response;
}

extern "C" Q_DECL_EXPORT HttpTransport* tamselMakeHttpTransport(Scheduler* scheduler) {
    return new QtHttpTransport(*scheduler);
}
