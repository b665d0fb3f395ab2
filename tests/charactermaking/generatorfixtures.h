// SPDX-License-Identifier: MIT
#pragma once

// Pictures and image-endpoint answers for the character generator's tests.

#include "backend/backendclient.h"
#include "backend/backendsettings.h"
#include "backend/backendsettingsholder.h"
#include "charactermaking/charactergenerator.h"
#include "characters/characters.h"
#include "platform/fake/memorysettings.h"
#include "platform/timerscheduler.h"
#include "testbackend.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <memory>

namespace GeneratorFixtures {

// A square of `color` on a transparent ground, as PNG bytes. Colours on the six-level grid
// (0, 51, 102, ...) come through pixelation unchanged.
inline QByteArray pictureBytes(const QColor& color, int size = 64) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(size / 8, size / 8, size * 3 / 4, size * 3 / 4, color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

inline TestBackend::Response answer(const QByteArray& body, int status = 200) {
    return TestBackend::answer(body, status);
}

// The endpoint's success: the picture in "b64_json".
inline TestBackend::Response imageAnswer(const QByteArray& picture) {
    return answer("{\"b64_json\":\"" + picture.toBase64() + "\"}");
}

// A fresh user data folder, a loopback backend that answers every request it has no script
// for with a blue picture, the shared client and a registry; generators wired to them.
struct GeneratorRig {
    GeneratorRig() {
        qputenv("XDG_DATA_HOME", tmp.filePath(QStringLiteral("data")).toUtf8());
        server.setFallback(imageAnswer(pictureBytes(Qt::blue)));
        backendSettings.set(
            BackendSettings(server.baseUrl(), QStringLiteral("eyJh.eyJy.c2ln"),
                            QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef")));
    }

    // Clearing a character's sprites drops the registry's folder answer, as the app's does.
    std::unique_ptr<CharacterGenerator> generator() {
        return std::make_unique<CharacterGenerator>(characters, client, [this](const QString& id) {
            cleared << id;
            characters.forgetDir(id);
        });
    }

    QTemporaryDir tmp;
    TestBackend server;
    BackendSettingsHolder backendSettings; // the client reads it at every request
    TimerScheduler scheduler;
    BackendClient client{backendSettings, scheduler};
    MemorySettings settings;
    Characters characters{settings};
    QStringList cleared; // ids whose sprites were cleared, in order
};

} // namespace GeneratorFixtures
