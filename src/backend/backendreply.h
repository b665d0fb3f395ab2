// SPDX-License-Identifier: MIT
#pragma once

#include "backend/backendendpoint.h"

#include <QByteArray>
#include <QString>

// What one send brought back: an answer (status and body), or a transport failure (no
// backend, no connection, timeout, cancelled, an oversize answer) described in words.
struct BackendReply {
    QString transportError;
    int status = -1; // -1 when the answer was not an HTTP answer
    QByteArray body;
    bool timedOut = false; // the transport failure was the backend taking too long

    bool isTransportFailure() const { return !transportError.isEmpty(); }
    bool succeeded(const BackendEndpoint& endpoint) const {
        return !isTransportFailure() && endpoint.accepts(status);
    }
};
