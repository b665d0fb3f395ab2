// SPDX-License-Identifier: MIT
#include "platform/wayland/waylandidleclock.h"

#include "platform/wayland/waylandclient.h"

#include <cmath>

#include <ext-idle-notify-v1-client.h>
#include <idle-client.h>
#include <wayland-client.h>

std::unique_ptr<WaylandIdleClock> WaylandIdleClock::create(WaylandClient& client,
                                                           Scheduler& scheduler, double threshold) {
    if (!client.has(wl_seat_interface.name) || !(client.has(ext_idle_notifier_v1_interface.name) ||
                                                 client.has(org_kde_kwin_idle_interface.name)))
        return nullptr;
    return std::make_unique<WaylandIdleClock>(client, scheduler, threshold);
}

WaylandIdleClock::WaylandIdleClock(WaylandClient& client, Scheduler& scheduler, double threshold)
    : m_clock(scheduler, threshold) {
    const auto timeout = static_cast<uint32_t>(std::lround(threshold * 1000));
    m_seat = static_cast<wl_seat*>(client.bind(&wl_seat_interface, 1));
    m_notifier =
        static_cast<ext_idle_notifier_v1*>(client.bind(&ext_idle_notifier_v1_interface, 1));
    if (m_notifier) {
        static const ext_idle_notification_v1_listener listener{&WaylandIdleClock::idled,
                                                                &WaylandIdleClock::resumed};
        m_notification = ext_idle_notifier_v1_get_idle_notification(m_notifier, timeout, m_seat);
        ext_idle_notification_v1_add_listener(m_notification, &listener, this);
    } else {
        static const org_kde_kwin_idle_timeout_listener listener{&WaylandIdleClock::kdeIdle,
                                                                 &WaylandIdleClock::kdeResumed};
        m_kdeIdle = static_cast<org_kde_kwin_idle*>(client.bind(&org_kde_kwin_idle_interface, 1));
        m_kdeTimeout = org_kde_kwin_idle_get_idle_timeout(m_kdeIdle, m_seat, timeout);
        org_kde_kwin_idle_timeout_add_listener(m_kdeTimeout, &listener, this);
    }
    client.flush();
}

WaylandIdleClock::~WaylandIdleClock() {
    if (m_notification)
        ext_idle_notification_v1_destroy(m_notification);
    if (m_notifier)
        ext_idle_notifier_v1_destroy(m_notifier);
    if (m_kdeTimeout)
        org_kde_kwin_idle_timeout_release(m_kdeTimeout);
    if (m_kdeIdle)
        org_kde_kwin_idle_destroy(m_kdeIdle);
    wl_seat_destroy(m_seat);
}

double WaylandIdleClock::secondsSinceLastInput() {
    return m_clock.secondsSinceLastInput();
}

void WaylandIdleClock::idled(void* data, ext_idle_notification_v1*) {
    static_cast<WaylandIdleClock*>(data)->m_clock.idled();
}

void WaylandIdleClock::resumed(void* data, ext_idle_notification_v1*) {
    static_cast<WaylandIdleClock*>(data)->m_clock.resumed();
}

void WaylandIdleClock::kdeIdle(void* data, org_kde_kwin_idle_timeout*) {
    static_cast<WaylandIdleClock*>(data)->m_clock.idled();
}

void WaylandIdleClock::kdeResumed(void* data, org_kde_kwin_idle_timeout*) {
    static_cast<WaylandIdleClock*>(data)->m_clock.resumed();
}
