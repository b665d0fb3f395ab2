// SPDX-License-Identifier: MIT
#include "pageserver.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace {

void serve(QTcpSocket* socket, const QHash<QByteArray, QByteArray>& pages) {
    QByteArray request;
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, pages, request]() mutable {
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QByteArray path = request.left(request.indexOf("\r\n")).split(' ').value(1);
        const auto page = pages.constFind(path);
        const QByteArray body = page != pages.cend() ? *page : QByteArray("not found");
        socket->write(
            QByteArray(page != pages.cend() ? "HTTP/1.1 200 OK" : "HTTP/1.1 404 Not Found") +
            "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store"
            "\r\nConnection: close\r\nContent-Length: " +
            QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

} // namespace

PageServer::PageServer(const QHash<QByteArray, QByteArray>& pages) {
    m_thread.start();
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    QMetaObject::invokeMethod(
        m_context,
        [this, pages] {
            auto* server = new QTcpServer(m_context);
            if (!server->listen(QHostAddress::LocalHost, 0))
                return;
            m_port = server->serverPort();
            QObject::connect(server, &QTcpServer::newConnection, server, [server, pages] {
                while (QTcpSocket* socket = server->nextPendingConnection())
                    serve(socket, pages);
            });
        },
        Qt::BlockingQueuedConnection);
}

PageServer::~PageServer() {
    QMetaObject::invokeMethod(
        m_context, [this] { delete m_context; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QString PageServer::url(const QByteArray& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(QString::fromLatin1(path));
}
