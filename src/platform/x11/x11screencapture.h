// SPDX-License-Identifier: MIT
#pragma once

#include "platform/screencapture.h"

#include <QByteArray>
#include <QRect>

#include <memory>

typedef struct xcb_connection_t xcb_connection_t;

// Pictures of a monitor on an X11 desktop. X11 asks no permission. Each picture
// is taken on an X connection of its own on a worker thread, so a large image never holds
// up the app's own connection or the pet.
class X11ScreenCapture : public ScreenCapture {
public:
    // None without an X connection.
    static std::unique_ptr<X11ScreenCapture> create();
    // `connection`: the app's, for the screensaver state; `displayName`: where pictures come
    // from.
    X11ScreenCapture(xcb_connection_t* connection, QByteArray displayName);

    bool preflightAccess() override { return true; }
    bool requestAccess() override { return true; }
    QCoro::Task<bool> isScreenLocked() override;
    QList<QRect> displays() override;
    QCoro::Task<std::optional<QByteArray>> captureJpegBase64(QRect display, QList<QRect> masks,
                                                             QSize size, double quality) override;
    // Nothing to open: X11 needs no permission.
    void openScreenRecordingSettings() override {}

    // The picture of `area` (root-window pixels) on `displayName` with `masks` (root-window
    // pixels) painted over, at `size`, as JpegFrame::base64 gives it; none on any failure.
    // Blocks: call it off the GUI thread.
    static std::optional<QByteArray> grabJpegBase64(const QByteArray& displayName, QRect area,
                                                    const QList<QRect>& masks, QSize size,
                                                    double quality);

private:
    bool screenSaverOn() const;

    xcb_connection_t* m_connection;
    QByteArray m_displayName;
    bool m_hasScreenSaver = false;
};
