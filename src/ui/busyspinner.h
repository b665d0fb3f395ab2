// SPDX-License-Identifier: MIT
#pragma once

#include "platform/scheduler.h"

#include <QWidget>

// A small indeterminate spinner: twelve spokes, the brightest one going round twelve times a
// second. It only ticks while it is shown.
class BusySpinner : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int phase READ phase NOTIFY phaseChanged)

public:
    explicit BusySpinner(Scheduler& scheduler, QWidget* parent = nullptr);

    // The spoke drawn brightest, 0 to 11.
    int phase() const { return m_phase; }
    QSize sizeHint() const override { return {side, side}; }

    // 0.7 of the usual 20 pixels.
    static constexpr int side = 14;

Q_SIGNALS:
    void phaseChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Scheduler& m_scheduler;
    Timer m_timer;
    int m_phase = 0;
};
