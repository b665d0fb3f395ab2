// SPDX-License-Identifier: MIT
#pragma once

#include "platform/petwindow.h"

#include <QAbstractNativeEventFilter>
#include <QBasicTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

// Makes a frameless top-level widget behave as the pet's panel on X11: kept above other
// windows, on every workspace, out of the taskbar and pager, never focused, and moved in the
// model's y-up global space. Where the window manager would not let the window place itself
// (`unmanaged`), the panel bypasses it: the X server then puts it where it asks, and a
// utility window of that kind takes no focus.
// While the pet glides (a chase, a trip, a drag: a move every display frame) the panel moves
// with bare configure requests and Qt stops hearing about the window's place and properties:
// otherwise Qt rewrites the size hints on every move, the window manager answers each move
// with a round of events, and Qt asks the server again for the frame's extents, a dozen
// wake-ups a frame for both processes. Qt learns the final place once the glide settles.
// The pointer moving onto and off the panel goes to Qt's window from here, as Qt would pass it
// on: Qt's own handling also asks the server about every scrolling device on each such
// crossing (a round trip each), and a pet chasing or clinging to the pointer crosses under it
// several times a second.
class X11PetWindow : public QObject, public PetWindow, public QAbstractNativeEventFilter {
public:
    // Gives the window, not yet shown, a pet panel's flags and attributes.
    explicit X11PetWindow(QWidget* window, bool unmanaged = false);

    QRectF geometry() const override;
    void move(QPointF origin) override;
    void setFrame(const QRectF& frame) override;
    void show() override;
    void hide() override;
    bool isVisible() const override;
    // An empty input shape (the SHAPE extension); without the extension, one log line.
    bool setClickThrough(bool on) override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // The window's frame in Qt's logical pixels, where a glide has put it too.
    QRect qtFrame() const;
    // Called after each move, a glide's steps included (what stands beside the pet follows).
    std::function<void()> onMoved;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    static void preparePanel(QWidget* window);
    bool glideTo(QPoint topLeft);
    void settle();
    void applyWindowManagerStates();
    void applyInputShape();

    QPointer<QWidget> m_window;
    bool m_unmanaged;
    bool m_clickThrough = false;
    // Where a glide last put the panel (Qt's top-left), while Qt does not know.
    std::optional<QPoint> m_gliding;
    // The window's event mask as Qt chose it, read at the first glide.
    std::optional<std::uint32_t> m_qtEventMask;
    QBasicTimer m_settle;
};
