// SPDX-License-Identifier: MIT
#pragma once

#include "platform/jpegframe.h"
#include "platform/screencapture.h"

#include <QColor>
#include <QImage>

// A display of a chosen size filled with one colour; counts what was asked of it.
class FakeScreenCapture : public ScreenCapture {
public:
    bool preflightAccess() override { return granted; }
    bool requestAccess() override {
        ++accessRequests;
        return granted;
    }
    QCoro::Task<bool> isScreenLocked() override { co_return locked; }
    std::optional<QSize> mainDisplaySize() override { return display; }
    QCoro::Task<std::optional<QByteArray>> captureJpegBase64(QSize size, double quality) override {
        ++captures;
        if (failCapture || !display)
            co_return std::nullopt;
        QImage frame(*display, QImage::Format_RGB32);
        frame.fill(QColor(40, 120, 160));
        co_return JpegFrame::base64(frame, size, quality);
    }
    void openScreenRecordingSettings() override { ++settingsOpened; }

    bool granted = true;
    bool locked = false;
    bool failCapture = false;
    std::optional<QSize> display = QSize(1440, 900);
    int accessRequests = 0;
    int captures = 0;
    int settingsOpened = 0;
};
