// SPDX-License-Identifier: MIT
#include "testbackend.h"

#include <QTcpSocket>
#include <QTimer>

#include <cmath>

namespace {

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

QByteArray TestBackend::Request::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

int TestBackend::Request::headerCount(const QByteArray& name) const {
    int count = 0;
    for (const auto& header : headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            ++count;
    return count;
}

TestBackend::TestBackend(QObject* parent)
    : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_buffers.remove(socket);
                socket->deleteLater();
            });
        }
    });
    m_server.listen(QHostAddress::LocalHost, 0);
}

TestBackend::~TestBackend() = default;

QString TestBackend::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void TestBackend::respond(const Response& response, const QByteArray& path) {
    m_queue.append({path, response});
}

TestBackend::Response TestBackend::nextResponse(const QByteArray& path) {
    for (qsizetype i = 0; i < m_queue.size(); ++i) {
        if (m_queue[i].first.isEmpty() || m_queue[i].first == path)
            return m_queue.takeAt(i).second;
    }
    return m_fallback;
}

void TestBackend::readFrom(QTcpSocket* socket) {
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    for (;;) {
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        Request request;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.path = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                request.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
        }
        const qsizetype length = request.header("Content-Length").toLongLong();
        if (buffer.size() < headEnd + 4 + length)
            return;
        request.body = buffer.mid(headEnd + 4, length);
        request.peerPort = socket->peerPort();
        buffer.remove(0, headEnd + 4 + length);

        const Response response = m_handler ? m_handler(request) : nextResponse(request.path);
        m_requests.append(request);
        Q_EMIT requestReceived();
        if (response.delay > 0) {
            QTimer::singleShot(static_cast<int>(std::lround(response.delay * 1000)), socket,
                               [this, socket, response] { answer(socket, response); });
        } else {
            answer(socket, response);
        }
    }
}

void TestBackend::answer(QTcpSocket* socket, const Response& response) {
    if (response.hangUp) {
        socket->disconnectFromHost();
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                      reasonPhrase(response.status) + "\r\nContent-Type: application/json\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    if (response.declareLength)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    else
        head += "Connection: close\r\n";
    socket->write(head + "\r\n");
    if (response.trickle > 0) {
        trickle(socket, response.body, response.trickle);
        return;
    }
    socket->write(response.body);
    if (!response.declareLength || response.closeAfter)
        socket->disconnectFromHost();
}

void TestBackend::trickle(QTcpSocket* socket, const QByteArray& rest, double interval) {
    if (rest.isEmpty()) {
        socket->disconnectFromHost();
        return;
    }
    socket->write(rest.left(1));
    QTimer::singleShot(static_cast<int>(std::lround(interval * 1000)), socket,
                       [this, socket, rest, interval] { trickle(socket, rest.mid(1), interval); });
}
