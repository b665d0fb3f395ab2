// SPDX-License-Identifier: MIT
#pragma once

#include "platform/pointer.h"

#include <cstdint>

class QSocketNotifier;
struct xcb_connection_t;

// The pointer on X11. Motion over any application's windows comes from XInput2 raw motion
// selected on the root window of a connection of our own, read only when its socket has
// data: nothing polls, and while monitoring is off the server sends nothing.
class X11Pointer : public Pointer {
    Q_OBJECT
public:
    explicit X11Pointer(QObject* parent = nullptr);
    ~X11Pointer() override;

    QPointF location() const override;
    void setMonitoring(bool on) override;

private:
    bool connectToServer();
    void selectRawMotion(bool on);
    void readEvents();
    QPointF reportedLocation() const;

    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_root = 0;
    std::uint8_t m_xinputOpcode = 0;
    bool m_broken = false;
    bool m_monitoring = false;
    QSocketNotifier* m_notifier = nullptr;
};
