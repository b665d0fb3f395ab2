// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointF>

#include <optional>

// The mouse pointer in the model's global space (y up).
class Pointer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The best guess of where the pointer is; exact over our own windows.
    virtual QPointF location() const = 0;
    // Where the pointer is known to be now. A desktop that shows it to us only now and then
    // (a Wayland session) has none while it is out of sight, and says lost() when the last
    // location reported stops holding.
    virtual std::optional<QPointF> freshLocation() const { return location(); }
    // Global motion over any application's windows is reported through moved() only while
    // monitoring is on, so an idle pet costs nothing.
    virtual void setMonitoring(bool on) = 0;
    // While the pointer keeps moving, reports come at most once per `seconds`: each one
    // costs a wake-up, and a gaze needs fewer than a chase.
    virtual void setReportInterval(double seconds) = 0;
    // Some moves send no motion a monitor can see (a warp by a keyboard pointer tool or a
    // remote-desktop client over a window that takes motion itself; on Wayland, any move away
    // from our own windows). While `on`, a pointer that has been silent for a while is looked
    // at now and then, so such a move is seen late rather than never. Costs a wake-up per
    // look: asked for only while the pointer matters.
    virtual void setSilenceChecks(bool on) = 0;
    // A caller that wakes at a steady rate anyway (a chase's steps) asks here for what the
    // pointer did since its last report, when a report is due: the pointer then needs no
    // wake-ups of its own while the caller keeps asking.
    virtual void reportDue() {}

Q_SIGNALS:
    // A fresh location, while monitoring is on.
    void moved(QPointF location);
    // The location reported last no longer holds, and none has replaced it.
    void lost();
};
