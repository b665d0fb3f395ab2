// SPDX-License-Identifier: MIT
#pragma once

#include "platform/petwindow.h"

#include <QPointer>
#include <QWidget>

// Makes a frameless top-level widget behave as the pet's panel on X11: kept above other
// windows, on every workspace, out of the taskbar and pager, never focused, and moved in the
// model's y-up global space. Where the window manager would not let the window place itself
// (`unmanaged`), the panel bypasses it: the X server then puts it where it asks, and a
// utility window of that kind takes no focus.
class X11PetWindow : public PetWindow {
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

private:
    static void preparePanel(QWidget* window);
    void applyWindowManagerStates();
    void applyInputShape();

    QPointer<QWidget> m_window;
    bool m_unmanaged;
    bool m_clickThrough = false;
};
