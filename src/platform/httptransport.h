// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <limits>
#include <optional>
#include <utility>

// One HTTP exchange at a time per call, as the backend client and the update checker need it.
// The real one lives in a module that HttpModule loads on first use; this header is all the
// two sides share, so it stays free of anything that needs linking.
class HttpTransport {
public:
    struct Request {
        QUrl url;
        QByteArray method = QByteArrayLiteral("GET");
        QList<std::pair<QByteArray, QByteArray>> headers; // in the order they are sent
        QByteArray body;
        double transferTimeout = 0;     // seconds without progress before it fails; 0: no limit
        std::optional<double> deadline; // seconds for the whole exchange; none: no limit
        qint64 maxBytes = std::numeric_limits<qint64>::max(); // a longer answer is cut off
        bool followRedirects = false;                         // never to a less safe scheme
    };

    struct Response {
        enum class Failure {
            none,     // an answer came, whatever its status
            tooLarge, // announced or grew past maxBytes
            overDeadline,
            timedOut,    // no progress for transferTimeout
            unreachable, // no complete answer: no route, refused, reset, TLS, proxy
        };
        Failure failure = Failure::none;
        int status = -1; // the HTTP status when the answer had one
        QByteArray body;
        QString errorString; // what the network layer said went wrong, if anything did
    };

    virtual ~HttpTransport() = default;
    virtual QCoro::Task<Response> send(Request request) = 0;
};
