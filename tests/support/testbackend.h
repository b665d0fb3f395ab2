// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <functional>
#include <utility>

class QTcpSocket;

// A real HTTP/1.1 server on 127.0.0.1 (and nowhere else), on a free port, for the tests of
// everything that talks to the backend. Each test scripts the answers and then reads back
// every request exactly as it arrived.
class TestBackend : public QObject {
    Q_OBJECT

public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    struct Response {
        int status = 200;
        QByteArray body = QByteArrayLiteral("{}");
        Headers headers;           // sent after Content-Type, before Content-Length
        double delay = 0;          // seconds before the answer goes out
        bool declareLength = true; // false: no Content-Length, the body ends when we hang up
        bool hangUp = false;       // close the connection instead of answering
        bool closeAfter = false;   // close it right after answering, without saying so
        double trickle = 0;        // seconds between the body's bytes; 0: all at once
    };

    // An answer with `body` and `status`, sent after `delay` seconds.
    static Response answer(const QByteArray& body, int status = 200, double delay = 0) {
        Response response;
        response.status = status;
        response.body = body;
        response.delay = delay;
        return response;
    }

    struct Request {
        QByteArray method;
        QByteArray path;
        Headers headers; // in the order received
        QByteArray body;
        quint16 peerPort = 0; // the connection it came on

        QByteArray header(const QByteArray& name) const;
        int headerCount(const QByteArray& name) const;
    };

    explicit TestBackend(QObject* parent = nullptr);
    ~TestBackend() override;

    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    // http://127.0.0.1:<port>, a base URL the backend client accepts.
    QString baseUrl() const;

    // Queues an answer for the next request to `path` (any path when empty). Requests with
    // nothing queued get the fallback answer, 200 with "{}" unless set.
    void respond(const Response& response, const QByteArray& path = {});
    void setFallback(const Response& response) { m_fallback = response; }
    // Answers every request with what `handler` makes of it, ahead of the queue.
    void setHandler(std::function<Response(const Request&)> handler) {
        m_handler = std::move(handler);
    }

    const QList<Request>& requests() const { return m_requests; }

Q_SIGNALS:
    void requestReceived();

private:
    void readFrom(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Response& response);
    void trickle(QTcpSocket* socket, const QByteArray& rest, double interval);
    Response nextResponse(const QByteArray& path);

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<std::pair<QByteArray, Response>> m_queue;
    Response m_fallback;
    std::function<Response(const Request&)> m_handler;
    QList<Request> m_requests;
};
