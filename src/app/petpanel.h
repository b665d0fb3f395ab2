// SPDX-License-Identifier: MIT
#pragma once

#include "platform/petwindow.h"

#include <QWidget>

#include <functional>

class QKeyEvent;
class QMouseEvent;

// The pet's small transparent floating window. It does not take focus from other windows; a
// right press inside it, or the Menu key or Shift+F10 while it has the keyboard, goes to
// onMenu (with where the menu opens) and nowhere else.
class PetPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = PetWindow::width;
    static constexpr int height = PetWindow::height;

    explicit PetPanel(QWidget* parent = nullptr);

    // Makes `view` the panel's content, filling it and resizing with it.
    void setContentView(QWidget* view);

    std::function<void(QPoint globalPosition)> onMenu;

Q_SIGNALS:
    // Once, after the first paint of the panel has been handed to the window system.
    void firstFrameShown();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    QWidget* m_content = nullptr;
    bool m_exposedOnce = false;
};
