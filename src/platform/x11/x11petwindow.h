// SPDX-License-Identifier: MIT
#pragma once

#include "platform/petwindow.h"

#include <QPointer>
#include <QWidget>

// Makes a frameless top-level widget behave as the pet's panel on X11: kept above other
// windows, on every workspace, out of the taskbar and pager, never focused, and moved in the
// model's y-up global space.
class X11PetWindow : public PetWindow {
public:
    // Gives the window, not yet shown, a pet panel's flags and attributes.
    explicit X11PetWindow(QWidget* window);

    QRectF frame() const override;
    void setFrameOrigin(QPointF origin) override;
    void orderFrontRegardless() override;
    void orderOut() override;
    bool isVisible() const override;

private:
    static void preparePanel(QWidget* window);
    void applyWindowManagerStates();

    QPointer<QWidget> m_window;
};
