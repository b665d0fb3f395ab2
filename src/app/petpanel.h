// SPDX-License-Identifier: MIT
#pragma once

#include "platform/petwindow.h"

#include <QWidget>

#include <functional>

class QMouseEvent;

// The pet's small transparent floating window. It never takes focus; a right press inside
// it goes to onRightClick and nowhere else.
class PetPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = PetWindow::width;
    static constexpr int height = PetWindow::height;

    explicit PetPanel(QWidget* parent = nullptr);

    // Makes `view` the panel's content, filling it and resizing with it.
    void setContentView(QWidget* view);

    std::function<void(QMouseEvent*)> onRightClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    QWidget* m_content = nullptr;
    bool m_exposedOnce = false;
};
