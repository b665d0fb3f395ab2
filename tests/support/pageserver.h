// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QThread>

// Fixed HTML pages over HTTP on 127.0.0.1 (and nowhere else), on a free port, answered from a
// thread of its own: a test that blocks while it waits for the app still gets its pages
// served to the browsers it started.
class PageServer {
public:
    // Path ("/", "/private") → the page's HTML; other paths answer 404.
    explicit PageServer(const QHash<QByteArray, QByteArray>& pages);
    ~PageServer();
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    bool isListening() const { return m_port != 0; }
    // http://127.0.0.1:<port><path>
    QString url(const QByteArray& path) const;

private:
    QThread m_thread;
    QObject* m_context = nullptr; // lives in m_thread
    quint16 m_port = 0;
};
