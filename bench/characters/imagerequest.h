// SPDX-License-Identifier: MIT
#pragma once

// Reading an image-endpoint request and answering it with a drawn mascot.

#include "mascot.h"
#include "testbackend.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>

namespace ImageRequest {

inline TestBackend::Response mascotAnswer(const TestBackend::Request& request) {
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QImage picture = Mascot::answer(
        body.value(QStringLiteral("prompt")).toString(),
        QByteArray::fromBase64(body.value(QStringLiteral("image")).toString().toLatin1()));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "png");
    TestBackend::Response response;
    response.body = "{\"b64_json\":\"" + png.toBase64() + "\"}";
    return response;
}

} // namespace ImageRequest
