// SPDX-License-Identifier: MIT
#include "platform/x11/x11pointer.h"

#include "platform/globalspace.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimerEvent>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// A silent pointer is looked at first soon after it stopped, then less and less often.
constexpr int firstCheckMs = 250;
constexpr int slowestCheckMs = 1000;

} // namespace

X11Pointer::X11Pointer(QObject* parent)
    : Pointer(parent) {}

X11Pointer::~X11Pointer() {
    delete m_notifier; // before its socket closes
    if (m_connection)
        xcb_disconnect(m_connection);
}

QPointF X11Pointer::location() const {
    return toGlobal(QCursor::pos());
}

QPointF X11Pointer::toGlobal(QPoint qtPoint) {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return {};
    const QRect geometry = primary->geometry();
    return GlobalSpace::pointFromQt(qtPoint, geometry.y() + geometry.height());
}

void X11Pointer::setReportInterval(double seconds) {
    m_intervalMs = std::max(1, static_cast<int>(std::lround(seconds * 1000)));
    if (m_pause.isActive())
        pause(m_intervalMs);
}

void X11Pointer::setSilenceChecks(bool on) {
    if (on == m_checks)
        return;
    m_checks = on;
    armCheck(true);
}

void X11Pointer::armCheck(bool afterMotion) {
    if (!m_checks || !m_monitoring || m_broken) {
        m_check.stop();
        return;
    }
    m_checkMs = afterMotion ? firstCheckMs : std::min(2 * m_checkMs, slowestCheckMs);
    m_check.start(m_checkMs, Qt::CoarseTimer, this);
}

void X11Pointer::setMonitoring(bool on) {
    if (on == m_monitoring)
        return;
    m_monitoring = on;
    if (on && !m_connection && !connectToServer())
        return;
    if (m_broken)
        return;
    if (!on) {
        resume();
        m_reported = QPointF(qQNaN(), qQNaN());
    }
    selectRawMotion(on);
    armCheck(true);
}

bool X11Pointer::connectToServer() {
    // A connection of our own keeps Qt's event handling out of the raw event stream.
    int screenNumber = 0;
    m_connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(m_connection)) {
        m_broken = true;
        return false;
    }
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(m_connection, &xcb_input_id);
    if (!ext || !ext->present) {
        qWarning(
            "Tamsel: the X server has no XInputExtension; the pet does not follow the pointer");
        m_broken = true;
        return false;
    }
    m_xinputOpcode = ext->major_opcode;
    // Raw events reach the root window whatever grabs are active from XInput 2.1 on.
    auto* version = xcb_input_xi_query_version_reply(
        m_connection, xcb_input_xi_query_version(m_connection, 2, 2), nullptr);
    const bool recent = version && (version->major_version > 2 ||
                                    (version->major_version == 2 && version->minor_version >= 1));
    std::free(version);
    if (!recent) {
        qWarning("Tamsel: the X server has no XInput 2.1; the pet does not follow the pointer");
        m_broken = true;
        return false;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    m_root = it.data->root;
    m_notifier =
        new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11Pointer::readEvents);
    return true;
}

void X11Pointer::selectRawMotion(bool on) {
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t bits;
    } mask{};
    mask.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    mask.head.mask_len = 1;
    // Motion and crossings on the root itself come from warps too; a click tells where the
    // pointer is, however it got there.
    mask.bits = on ? XCB_INPUT_XI_EVENT_MASK_RAW_MOTION | XCB_INPUT_XI_EVENT_MASK_MOTION |
                         XCB_INPUT_XI_EVENT_MASK_ENTER | XCB_INPUT_XI_EVENT_MASK_LEAVE |
                         XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS
                   : 0;
    xcb_input_xi_select_events(m_connection, m_root, 1, &mask.head);
    xcb_flush(m_connection);
    // Replies read while selecting may have queued events the socket will not announce.
    readEvents();
}

bool X11Pointer::drainMotion() {
    bool sawMotion = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        if ((event->response_type & 0x7f) == XCB_GE_GENERIC) {
            const auto* generic = reinterpret_cast<xcb_ge_generic_event_t*>(event);
            sawMotion = sawMotion || generic->extension == m_xinputOpcode;
        }
        std::free(event);
    }
    if (xcb_connection_has_error(m_connection)) {
        m_broken = true;
        m_query.reset();
        m_pause.stop();
        m_check.stop();
        m_notifier->setEnabled(false);
        return false;
    }
    return sawMotion && m_monitoring;
}

void X11Pointer::readEvents() {
    if (!drainMotion())
        return;
    // The first motion after a still spell is answered at once.
    const auto asked = askLocation();
    report(asked ? *asked : location());
    // Then the socket is left alone: each end of a pause reads what came meanwhile in one go.
    m_notifier->setEnabled(false);
    pause(m_intervalMs);
}

void X11Pointer::pause(int milliseconds) {
    m_pause.start(milliseconds, Qt::CoarseTimer, this);
    m_pauseStarted.start();
}

void X11Pointer::reportDue() {
    // A tick of the caller's less than a timer's slack early ends the pause as well.
    constexpr int slackMs = 8;
    if (!m_pause.isActive() || m_pauseStarted.elapsed() < m_intervalMs - slackMs)
        return;
    endPause();
    // The caller's next tick comes before this pause ends, as long as it keeps ticking.
    if (m_pause.isActive())
        pause(m_intervalMs * 3 / 2);
}

void X11Pointer::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_check.timerId()) {
        const auto asked = askLocation();
        const QPointF before = m_reported;
        report(asked ? *asked : location());
        // A pointer found elsewhere may be on its way: look again soon.
        armCheck(m_reported != before);
        return;
    }
    if (event->timerId() != m_pause.timerId()) {
        Pointer::timerEvent(event);
        return;
    }
    endPause();
    if (m_pause.isActive())
        pause(m_intervalMs);
}

void X11Pointer::endPause() {
    // While the pointer keeps moving, each pause's end reports the location asked for at the
    // previous one, which has arrived by now, and asks again: one wake-up per pause, no wait.
    if (m_query) {
        const unsigned int query = *m_query;
        m_query.reset();
        const auto answered = answer(query);
        report(answered ? *answered : location());
    }
    if (!drainMotion()) {
        resume();
        return;
    }
    if (unscaled()) {
        m_query = xcb_query_pointer(m_connection, m_root).sequence;
        xcb_flush(m_connection);
    } else {
        report(location());
    }
}

void X11Pointer::resume() {
    m_pause.stop();
    if (m_query) {
        xcb_discard_reply(m_connection, *m_query);
        m_query.reset();
    }
    m_notifier->setEnabled(true);
}

void X11Pointer::report(QPointF location) {
    if (location == m_reported)
        return;
    m_reported = location;
    Q_EMIT moved(location);
    armCheck(true);
}

bool X11Pointer::unscaled() {
    // The server's root coordinates are device pixels, which are Qt's logical pixels only when
    // nothing is scaled; otherwise Qt converts.
    const auto screens = QGuiApplication::screens();
    return std::all_of(screens.begin(), screens.end(),
                       [](const QScreen* s) { return s->devicePixelRatio() == 1; });
}

std::optional<QPointF> X11Pointer::askLocation() {
    if (!unscaled())
        return std::nullopt;
    // Asking on our own connection spares Qt's event thread a wake-up per report.
    return answer(xcb_query_pointer(m_connection, m_root).sequence);
}

std::optional<QPointF> X11Pointer::answer(unsigned int query) {
    auto* reply = xcb_query_pointer_reply(m_connection, xcb_query_pointer_cookie_t{query}, nullptr);
    if (!reply)
        return std::nullopt;
    const QPoint root(reply->root_x, reply->root_y);
    std::free(reply);
    return toGlobal(root);
}
