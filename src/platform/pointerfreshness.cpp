// SPDX-License-Identifier: MIT
#include "platform/pointerfreshness.h"

PointerFreshness::PointerFreshness(Scheduler& scheduler, double maxAge, QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_maxAge(maxAge) {}

void PointerFreshness::seen(QPointF where) {
    m_where = where;
    m_seenAt = m_scheduler.now();
    // One pending expiry, pushed back when it fires: a stream of sightings arms no timers.
    if (!m_vouched && !m_expiry)
        arm(m_maxAge);
}

void PointerFreshness::setVouched(bool on) {
    if (on == m_vouched)
        return;
    m_vouched = on;
    if (on) {
        m_expiry.reset();
        return;
    }
    if (m_where)
        seen(*m_where);
}

void PointerFreshness::forget() {
    m_vouched = false;
    m_expiry.reset();
    if (!m_where)
        return;
    m_where.reset();
    Q_EMIT wentStale();
}

std::optional<QPointF> PointerFreshness::position() const {
    if (m_vouched || m_scheduler.now() - m_seenAt < m_maxAge)
        return m_where;
    return std::nullopt;
}

void PointerFreshness::arm(double seconds) {
    m_expiry = m_scheduler.after(seconds, [this] { expire(); });
}

void PointerFreshness::expire() {
    const double left = m_seenAt + m_maxAge - m_scheduler.now();
    if (left > 0) {
        arm(left);
        return;
    }
    forget();
}
