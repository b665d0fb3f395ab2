// SPDX-License-Identifier: MIT
#pragma once

#include "platform/scheduler.h"

#include <QObject>
#include <QPointF>

#include <optional>

// Whether a pointer position still holds. Where the desktop shows us the pointer only now
// and then (a Wayland session: over our own window, or when asked), the last position seen
// may be long gone. A position is fresh for `maxAge` seconds after it was seen, and for as
// long as its source vouches for it (the pointer rests over our window, where any move would
// be seen); then it turns stale, wentStale() says so once, and it is forgotten.
class PointerFreshness : public QObject {
    Q_OBJECT
public:
    PointerFreshness(Scheduler& scheduler, double maxAge, QObject* parent = nullptr);

    // A confirming event: the pointer is at `where` now.
    void seen(QPointF where);
    // While on, the position seen last holds without new events; turning it off counts as
    // one more sighting, since the position held until then.
    void setVouched(bool on);
    // The pointer is known to have gone where nothing sees it.
    void forget();
    // The fresh position; none when there is none.
    std::optional<QPointF> position() const;

Q_SIGNALS:
    void wentStale();

private:
    void arm(double seconds);
    void expire();

    Scheduler& m_scheduler;
    const double m_maxAge;
    std::optional<QPointF> m_where;
    double m_seenAt = 0;
    bool m_vouched = false;
    Timer m_expiry;
};
