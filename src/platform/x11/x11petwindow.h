// SPDX-License-Identifier: MIT
#pragma once

#include "platform/petwindow.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <deque>

// Makes a frameless top-level widget behave as the pet's panel on X11: kept above other
// windows, on every workspace, out of the taskbar and pager, never focused, and moved in the
// model's y-up global space. Where the window manager would not let the window place itself
// (`unmanaged`), the panel bypasses it: the X server then puts it where it asks, and a
// utility window of that kind takes no focus.
// A shown panel moves with a bare configure request: Qt would also rewrite the size hints on
// every move, and the window manager answers each rewrite, a round of events for both
// processes 60 times a second while the pet chases the pointer.
class X11PetWindow : public QObject, public PetWindow {
public:
    // Gives the window, not yet shown, a pet panel's flags and attributes.
    explicit X11PetWindow(QWidget* window, bool unmanaged = false);

    QRectF frame() const override;
    void setFrameOrigin(QPointF origin) override;
    void orderFrontRegardless() override;
    void orderOut() override;
    bool isVisible() const override;
    // An empty input shape (the SHAPE extension); without the extension, one log line.
    bool setClickThrough(bool on) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static void preparePanel(QWidget* window);
    bool moveDirectly(QPoint topLeft);
    void applyWindowManagerStates();
    void applyInputShape();

    QPointer<QWidget> m_window;
    bool m_unmanaged;
    bool m_clickThrough = false;
    // Positions asked for that the window manager has not confirmed yet, oldest first: the
    // panel is where it was last sent, not where Qt last heard it was.
    std::deque<QPoint> m_inFlight;
    QElapsedTimer m_sinceMove;
};
