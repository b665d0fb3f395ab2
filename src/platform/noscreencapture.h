// SPDX-License-Identifier: MIT
#pragma once

#include "platform/screencapture.h"

// Where no picture can be taken (no X connection): no permission, no display, nothing.
class NoScreenCapture : public ScreenCapture {
public:
    bool preflightAccess() override { return false; }
    bool requestAccess() override { return false; }
    QCoro::Task<bool> isScreenLocked() override { co_return false; }
    QList<QRect> displays() override { return {}; }
    QCoro::Task<std::optional<QByteArray>> captureJpegBase64(QRect, QList<QRect>, QSize,
                                                             double) override {
        co_return std::nullopt;
    }
    void openScreenRecordingSettings() override {}
};
