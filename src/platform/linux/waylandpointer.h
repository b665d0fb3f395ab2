// SPDX-License-Identifier: MIT
#pragma once

#include "platform/pointer.h"
#include "platform/pointerfreshness.h"
#include "platform/scheduler.h"

#include <QDBusConnection>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <QtNumeric>

#include <QCoroTask>

// The pointer on a Wayland session, where a client sees it only over its own surfaces, and
// XWayland keeps the last place it saw it there long after it left. The pet's own window
// reports the pointer entering, crossing and leaving it. Where our GNOME Shell extension
// answers, it is asked where the pointer is, but only while silence checks are on, that is
// while the gaze or a chase needs the pointer: a resting pet asks nothing. Only fresh
// positions are reported; when the last one goes stale, lost() says so.
class WaylandPointer : public Pointer {
    Q_OBJECT
public:
    // A position nothing confirmed for this long is stale: longer than the slowest look, so
    // a pointer at rest under our eyes stays fresh between two looks.
    static constexpr double maxAge = 1.5;

    // Asks the extension at the connection `shellOwner` on `bus` (empty: there is none).
    WaylandPointer(Scheduler& scheduler, QDBusConnection bus, const QString& shellOwner,
                   QObject* parent = nullptr);

    bool asksShellExtension() const { return !m_shellOwner.isEmpty(); }
    // Follows the pointer over `panel`, the pet's window, from when it has a native window.
    void watchSurface(QWidget* panel);

    QPointF location() const override;
    std::optional<QPointF> freshLocation() const override;
    void setMonitoring(bool on) override;
    void setReportInterval(double seconds) override;
    void setSilenceChecks(bool on) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow();
    void surfaceEvent(const QEvent* event);
    void seen(QPointF location);
    void flush();
    void report(QPointF location);
    void onStale();
    void updateLooking();
    QCoro::Task<> look();
    static QPointF toGlobal(QPointF qtPoint);

    Scheduler& m_scheduler;
    QDBusConnection m_bus;
    QString m_shellOwner;
    PointerFreshness m_freshness;
    QPointer<QWidget> m_panel;
    QPointer<QWindow> m_window;
    bool m_monitoring = false;
    double m_interval = 1.0 / 30;
    // While it runs, motion over the window waits in m_pending: one report per interval.
    Timer m_pause;
    std::optional<QPointF> m_pending;
    bool m_checks = false;
    bool m_asking = false;
    double m_lookDelay = 0;
    Timer m_nextLook;
    QPointF m_reported{qQNaN(), qQNaN()};
};
