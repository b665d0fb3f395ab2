// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QSize>

#include <QCoro/QCoroTask>

#include <optional>

// A monitor's picture for "Remember my day", and whether the app may take it.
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
    // The monitors in the desktop's pixels (y down from the top-left of the whole desktop),
    // the primary one first; empty without a display.
    virtual QList<QRect> displays() = 0;
    // One still of `display` (one of displays()) without the pointer, each of `masks`
    // (desktop pixels) painted over in one opaque colour before the picture is scaled to
    // `size` and encoded as JPEG at `quality` (0 smallest … 1 best), in Base64. Taken, masked,
    // scaled and encoded off the GUI thread; none on any failure.
    virtual QCoro::Task<std::optional<QByteArray>>
    captureJpegBase64(QRect display, QList<QRect> masks, QSize size, double quality) = 0;
    // Opens the desktop's privacy settings for screen capture where it has such a page.
    virtual void openScreenRecordingSettings() = 0;
};
