// SPDX-License-Identifier: MIT
#pragma once

#include "platform/linux/thresholdidleclock.h"

#include <memory>

class Scheduler;
class WaylandClient;
struct wl_seat;
struct ext_idle_notifier_v1;
struct ext_idle_notification_v1;
struct org_kde_kwin_idle;
struct org_kde_kwin_idle_timeout;

// Idle time from the compositor's idle notification: ext-idle-notify-v1 (KWin 5.27, newer
// wlroots), else the older org_kde_kwin_idle (sway 1.7). Either says once when the seat has
// been idle for the threshold and once when input comes back.
class WaylandIdleClock : public IdleClock {
public:
    // None when the compositor offers neither protocol or no seat.
    static std::unique_ptr<WaylandIdleClock> create(WaylandClient& client, Scheduler& scheduler,
                                                    double threshold);
    WaylandIdleClock(WaylandClient& client, Scheduler& scheduler, double threshold);
    ~WaylandIdleClock() override;

    double secondsSinceLastInput() override;

private:
    static void idled(void* data, ext_idle_notification_v1*);
    static void resumed(void* data, ext_idle_notification_v1*);
    static void kdeIdle(void* data, org_kde_kwin_idle_timeout*);
    static void kdeResumed(void* data, org_kde_kwin_idle_timeout*);

    ThresholdIdleClock m_clock;
    wl_seat* m_seat = nullptr;
    ext_idle_notifier_v1* m_notifier = nullptr;
    ext_idle_notification_v1* m_notification = nullptr;
    org_kde_kwin_idle* m_kdeIdle = nullptr;
    org_kde_kwin_idle_timeout* m_kdeTimeout = nullptr;
};
