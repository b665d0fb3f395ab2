// SPDX-License-Identifier: MIT
#include "pet/pressgesture.h"

#include "platform/scheduler.h"

#include <cmath>

PressGesture::PressGesture(Scheduler& scheduler)
    : m_scheduler(scheduler) {}

std::optional<QSizeF> PressGesture::press(QPointF position) {
    m_origin = position;
    return dragChanged(QPointF(0, 0));
}

std::optional<QSizeF> PressGesture::move(QPointF position) {
    if (!m_origin)
        return std::nullopt;
    return dragChanged(position - *m_origin);
}

PressGesture::Ending PressGesture::release(QPointF position) {
    if (!m_origin)
        return {};
    const QPointF t = position - *m_origin;
    m_origin.reset();
    const bool quick = m_pressStart && m_scheduler.now() - *m_pressStart < 0.2;
    const bool shortMove = std::abs(t.x()) + std::abs(t.y()) < 24;
    const bool didDrag = m_didDrag;
    m_didDrag = false;
    m_pressStart.reset();
    // A flick that already moved the pet still ends that drag, so the host does not keep
    // the drag (and its grab offset) open until some later drag ends.
    return {didDrag, !didDrag || (quick && shortMove)};
}

std::optional<QSizeF> PressGesture::dragChanged(QPointF t) {
    if (!m_pressStart)
        m_pressStart = m_scheduler.now();
    if (!m_didDrag && std::abs(t.x()) + std::abs(t.y()) > 10)
        m_didDrag = true;
    if (!m_didDrag)
        return std::nullopt;
    return QSizeF(t.x(), t.y());
}
