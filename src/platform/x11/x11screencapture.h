// SPDX-License-Identifier: MIT
#pragma once

#include "platform/screencapture.h"

#include <QByteArray>
#include <QRect>

#include <memory>

typedef struct xcb_connection_t xcb_connection_t;

// Pictures of the primary monitor on an X11 desktop. X11 asks no permission. Each picture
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
    std::optional<QSize> mainDisplaySize() override;
    QCoro::Task<std::optional<QByteArray>> captureJpegBase64(QSize size, double quality) override;
    // Nothing to open: X11 needs no permission.
    void openScreenRecordingSettings() override {}

    // The picture of `area` (root-window pixels) on `displayName` at `size`, as
    // JpegFrame::base64 gives it; none on any failure. Blocks: call it off the GUI thread.
    static std::optional<QByteArray> grabJpegBase64(const QByteArray& displayName, QRect area,
                                                    QSize size, double quality);

private:
    bool screenSaverOn() const;
    // The primary monitor in root-window pixels.
    static std::optional<QRect> primaryArea();

    xcb_connection_t* m_connection;
    QByteArray m_displayName;
    bool m_hasScreenSaver = false;
};
