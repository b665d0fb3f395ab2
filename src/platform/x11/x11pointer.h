// SPDX-License-Identifier: MIT
#pragma once

#include "platform/pointer.h"

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QtNumeric>

#include <cstdint>
#include <optional>

class QSocketNotifier;
struct xcb_connection_t;

// The pointer on X11. Motion over any application's windows comes from XInput2 raw motion
// selected on the root window of a connection of our own, read only when its socket has
// data: nothing polls, and while monitoring is off the server sends nothing. After each
// report the socket is left alone for the report interval, so a fast mouse's stream (up to
// a thousand events a second) wakes the process a few times a second, not once per event.
// A warp sends no raw motion. The root's own motion and crossing events catch a warp that
// lands on the desktop, leaves it or comes back to it, and a click anywhere reports where it
// happened; a warp from one window that takes motion itself to another is seen only by the
// silence checks, or by the next physical motion or click.
class X11Pointer : public Pointer {
    Q_OBJECT
public:
    explicit X11Pointer(QObject* parent = nullptr);
    ~X11Pointer() override;

    QPointF location() const override;
    void setMonitoring(bool on) override;
    void setReportInterval(double seconds) override;
    void setSilenceChecks(bool on) override;
    void reportDue() override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    bool connectToServer();
    void selectRawMotion(bool on);
    bool drainMotion();
    void readEvents();
    void pause(int milliseconds);
    void endPause();
    void resume();
    void report(QPointF location);
    void armCheck(bool afterMotion);
    static bool unscaled();
    static QPointF toGlobal(QPoint qtPoint);
    std::optional<QPointF> askLocation();
    std::optional<QPointF> answer(unsigned int query);

    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_root = 0;
    std::uint8_t m_xinputOpcode = 0;
    bool m_broken = false;
    bool m_monitoring = false;
    QSocketNotifier* m_notifier = nullptr;
    QBasicTimer m_pause;
    QElapsedTimer m_pauseStarted;
    int m_intervalMs = 33;
    bool m_checks = false;
    QBasicTimer m_check;
    int m_checkMs = 0;
    // The location asked for at the last pause's end, not read yet.
    std::optional<unsigned int> m_query;
    QPointF m_reported{qQNaN(), qQNaN()};
};
