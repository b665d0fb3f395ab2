// SPDX-License-Identifier: MIT
#include "ui/busyspinner.h"

#include <QPainter>

namespace {
constexpr int spokes = 12;
}

BusySpinner::BusySpinner(Scheduler& scheduler, QWidget* parent)
    : QWidget(parent)
    , m_scheduler(scheduler) {
    setFixedSize(side, side);
}

void BusySpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_timer = m_scheduler.every(1.0 / spokes, [this] {
        m_phase = (m_phase + 1) % spokes;
        Q_EMIT phaseChanged();
        update();
    });
}

void BusySpinner::hideEvent(QHideEvent* event) {
    m_timer.reset();
    QWidget::hideEvent(event);
}

void BusySpinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    const double radius = std::min(width(), height()) / 2.0;
    QColor color = palette().color(QPalette::WindowText);
    for (int i = 0; i < spokes; ++i) {
        // The spoke of the phase is the brightest; the ones behind it fade out.
        const int age = (m_phase - i + spokes) % spokes;
        color.setAlphaF(1.0 - 0.75 * age / (spokes - 1));
        p.setPen(QPen(color, radius * 0.22, Qt::SolidLine, Qt::RoundCap));
        p.save();
        p.rotate(360.0 * i / spokes);
        p.drawLine(QPointF(0, -radius * 0.5), QPointF(0, -radius * 0.88));
        p.restore();
    }
}
