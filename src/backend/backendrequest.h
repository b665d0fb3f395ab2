// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <optional>
#include <utility>

// One request to the backend as built by Backend::request, with its endpoint's timeouts; the
// caller sets the body.
struct BackendRequest {
    QUrl url;
    QByteArray method;
    double timeout = 0; // seconds without progress before the request fails; 0: no limit
    std::optional<double> exchangeTimeout; // seconds for the whole exchange; none: no limit
    QList<std::pair<QByteArray, QByteArray>> headers; // in the order they are sent
    QByteArray body;

    QByteArray header(const QByteArray& name) const {
        for (const auto& [key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return {};
    }
};
