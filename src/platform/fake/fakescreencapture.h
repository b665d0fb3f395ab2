// SPDX-License-Identifier: MIT
#pragma once

#include "platform/jpegframe.h"
#include "platform/screencapture.h"

#include <QColor>
#include <QImage>

// Monitors of chosen places over one desktop picture (by default all one colour); counts
// what was asked of it and keeps the last display and masks asked for.
class FakeScreenCapture : public ScreenCapture {
public:
    bool preflightAccess() override { return granted; }
    bool requestAccess() override {
        ++accessRequests;
        return granted;
    }
    QCoro::Task<bool> isScreenLocked() override { co_return locked; }
    QList<QRect> displays() override { return monitors; }
    QCoro::Task<std::optional<QByteArray>> captureJpegBase64(QRect display, QList<QRect> masks,
                                                             QSize size, double quality) override {
        ++captures;
        lastDisplay = display;
        lastMasks = masks;
        if (failCapture || !monitors.contains(display))
            co_return std::nullopt;
        QImage frame =
            desktop.isNull() ? QImage(display.size(), QImage::Format_RGB32) : desktop.copy(display);
        if (desktop.isNull())
            frame.fill(QColor(40, 120, 160));
        for (QRect& m : masks)
            m.translate(-display.topLeft());
        JpegFrame::mask(frame, masks);
        co_return JpegFrame::base64(frame, size, quality);
    }
    void openScreenRecordingSettings() override { ++settingsOpened; }

    bool granted = true;
    bool locked = false;
    bool failCapture = false;
    QList<QRect> monitors = {QRect(0, 0, 1440, 900)};
    QImage desktop; // the whole desktop in its pixels; null: every monitor one colour
    int accessRequests = 0;
    int captures = 0;
    int settingsOpened = 0;
    QRect lastDisplay;
    QList<QRect> lastMasks;
};
