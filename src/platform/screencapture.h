// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QSize>

#include <QCoro/QCoroTask>

#include <optional>

// The main display's picture for "Remember my day", and whether the app may take it.
class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;

    // Whether a capture is allowed now; never asks the user.
    virtual bool preflightAccess() = 0;
    // Asks the user where the desktop asks; whether a capture is allowed now.
    virtual bool requestAccess() = 0;
    // The screen is locked or the screensaver shows: nothing worth seeing, and a lock screen
    // may show the user's name.
    virtual QCoro::Task<bool> isScreenLocked() = 0;
    // The main display's size in pixels; none without a display.
    virtual std::optional<QSize> mainDisplaySize() = 0;
    // One still of the whole main display at `size` pixels, without the pointer, as JPEG at
    // `quality` (0 smallest … 1 best) in Base64. Taken, scaled and encoded off the GUI
    // thread; none on any failure.
    virtual QCoro::Task<std::optional<QByteArray>> captureJpegBase64(QSize size,
                                                                     double quality) = 0;
    // Opens the desktop's privacy settings for screen capture where it has such a page.
    virtual void openScreenRecordingSettings() = 0;
};
