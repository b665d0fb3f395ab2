// SPDX-License-Identifier: MIT
#pragma once

// A desktop for the "Remember my day" end-to-end tests: an editor in front and, beside or
// behind it, windows that must never leave the computer. The real binary looks at it and
// sends its picture to a stand-in backend, which decodes the JPEG it receives.
#include "appprocess.h"
#include "platform/jpegframe.h"
#include "platform/qsettingsstore.h"
#include "testbackend.h"
#include "x11testwindow.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <memory>

namespace PerceptionScene {

inline const QColor editorColor(34, 170, 68);
inline const QString key = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoiYW5vbiJ9.ZTJl");
inline const QString secret = QStringLiteral("0123456789abcdef0123456789abcdef01234567");

// A window of another application, filled with one colour, at `client` (y down, pixels).
inline std::unique_ptr<QWidget> place(const QString& title, const QByteArray& wmClass, QRect client,
                                      QColor color) {
    auto window = showX11Window(title, wmClass, client);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, color);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    return window;
}

// The picture in the one request the stand-in backend received.
inline QImage sentPicture(const TestBackend& backend) {
    if (backend.requests().isEmpty())
        return {};
    const QJsonObject body = QJsonDocument::fromJson(backend.requests().first().body).object();
    return QImage::fromData(
        QByteArray::fromBase64(body.value(QStringLiteral("image")).toString().toLatin1()), "JPEG");
}

// `area` of the desktop (pixels) as it lands in a picture of `display` scaled by `scale`,
// one JPEG block in from each edge.
inline QRect inPicture(QRect area, QRect display, double scale) {
    const QRect moved = area.translated(-display.topLeft());
    return QRect(int(moved.x() * scale) + 8, int(moved.y() * scale) + 8,
                 int(moved.width() * scale) - 16, int(moved.height() * scale) - 16);
}

// The largest difference from `color` in any channel over `area` of `picture`.
inline int spread(const QImage& picture, QRect area, QColor color) {
    int worst = 0;
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            worst =
                std::max({worst, std::abs(c.red() - color.red()),
                          std::abs(c.green() - color.green()), std::abs(c.blue() - color.blue())});
        }
    return worst;
}

// Starts the app with "Remember my day" on, `words` as never-watch words and `backend` as
// its backend; the first look comes 12 s after the start.
inline std::unique_ptr<AppProcess> startLooking(const TestBackend& backend,
                                                const QStringList& words) {
    {
        QSettingsStore settings;
        settings.setValue(QStringLiteral("quib.perception.enabled"), true);
        settings.setValue(QStringLiteral("quib.perception.userExclusions"), words);
    }
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAMSEL_BACKEND_URL"), backend.baseUrl());
    env.insert(QStringLiteral("TAMSEL_BACKEND_KEY"), key);
    env.insert(QStringLiteral("TAMSEL_BACKEND_SECRET"), secret);
    return startPetCopy(env);
}

} // namespace PerceptionScene
