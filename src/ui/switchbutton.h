// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractButton>

// An on/off switch: a rounded track with a knob, checkable with the mouse, Space and Return,
// drawn from the window's palette so it suits light and dark desktops.
class SwitchButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit SwitchButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
