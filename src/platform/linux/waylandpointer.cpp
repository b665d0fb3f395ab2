// SPDX-License-Identifier: MIT
#include "platform/linux/waylandpointer.h"

#include "platform/globalspace.h"
#include "platform/linux/shellextension.h"
#include "platform/x11/qtscreens.h"

#include <QCursor>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include <QCoroDBusPendingCall>

#include <algorithm>

namespace {

// A pointer found still is looked at again soon, then less and less often.
constexpr double firstLook = 0.25;
constexpr double slowestLook = 1.0;
// A shell too busy to answer within this has nothing fresh to tell.
constexpr int answerMs = 1000;

} // namespace

WaylandPointer::WaylandPointer(Scheduler& scheduler, QDBusConnection bus, const QString& shellOwner,
                               QObject* parent)
    : Pointer(parent)
    , m_scheduler(scheduler)
    , m_bus(bus)
    , m_shellOwner(shellOwner)
    , m_freshness(scheduler, maxAge) {
    connect(&m_freshness, &PointerFreshness::wentStale, this, &WaylandPointer::onStale);
}

void WaylandPointer::watchSurface(QWidget* panel) {
    m_panel = panel;
    panel->installEventFilter(this);
    watchWindow();
}

void WaylandPointer::watchWindow() {
    QWindow* window = m_panel ? m_panel->windowHandle() : nullptr;
    if (!window || window == m_window)
        return;
    m_window = window;
    window->installEventFilter(this);
}

bool WaylandPointer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_panel &&
        (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show))
        watchWindow();
    else if (watched == m_window)
        surfaceEvent(event);
    return false;
}

void WaylandPointer::surfaceEvent(const QEvent* event) {
    switch (event->type()) {
    case QEvent::Enter:
        // Over our window any move is seen: the position holds until the pointer leaves.
        m_freshness.setVouched(true);
        seen(toGlobal(static_cast<const QEnterEvent*>(event)->globalPosition()));
        break;
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        seen(toGlobal(static_cast<const QMouseEvent*>(event)->globalPosition()));
        break;
    case QEvent::Leave:
        // Gone where only the shell, if anything, still sees it.
        if (asksShellExtension())
            m_freshness.setVouched(false);
        else
            m_freshness.forget();
        break;
    case QEvent::Move:
        // The window slid away from under a pointer that may be resting.
        m_freshness.setVouched(false);
        break;
    default:
        break;
    }
}

void WaylandPointer::seen(QPointF location) {
    m_freshness.seen(location);
    if (!m_monitoring)
        return;
    m_pending = location;
    if (!m_pause)
        flush();
}

void WaylandPointer::flush() {
    m_pause.reset();
    if (!m_pending)
        return;
    report(*m_pending);
    m_pending.reset();
    m_pause = m_scheduler.after(m_interval, [this] { flush(); });
}

void WaylandPointer::report(QPointF location) {
    if (location == m_reported)
        return;
    m_reported = location;
    Q_EMIT moved(location);
}

void WaylandPointer::onStale() {
    m_pending.reset();
    m_reported = QPointF(qQNaN(), qQNaN());
    if (m_monitoring)
        Q_EMIT lost();
}

QPointF WaylandPointer::location() const {
    // XWayland's last sighting: exact over our own window (a drag), stale elsewhere.
    return freshLocation().value_or(toGlobal(QCursor::pos()));
}

std::optional<QPointF> WaylandPointer::freshLocation() const {
    return m_freshness.position();
}

void WaylandPointer::setMonitoring(bool on) {
    m_monitoring = on;
    if (!on) {
        m_pause.reset();
        m_pending.reset();
        m_reported = QPointF(qQNaN(), qQNaN());
    }
    updateLooking();
}

void WaylandPointer::setReportInterval(double seconds) {
    m_interval = seconds;
}

void WaylandPointer::setSilenceChecks(bool on) {
    m_checks = on;
    updateLooking();
}

void WaylandPointer::updateLooking() {
    if (!m_monitoring || !m_checks || !asksShellExtension()) {
        m_nextLook.reset();
        return;
    }
    if (!m_nextLook && !m_asking)
        look();
}

QCoro::Task<> WaylandPointer::look() {
    m_nextLook.reset();
    m_asking = true;
    QPointer<WaylandPointer> self(this);
    const QDBusPendingCall asking = m_bus.asyncCall(
        QDBusMessage::createMethodCall(m_shellOwner, ShellExtension::path,
                                       ShellExtension::interfaceName, QStringLiteral("Pointer")),
        answerMs);
    const QDBusMessage reply = co_await asking;
    if (!self)
        co_return;
    m_asking = false;
    bool moving = false;
    const QVariantList values = reply.arguments();
    if (reply.type() == QDBusMessage::ReplyMessage && values.size() == 2) {
        // The shell answers in XWayland's root pixels, as the X server does.
        const QScreen* primary = QGuiApplication::primaryScreen();
        const double ratio = primary ? primary->devicePixelRatio() : 1;
        const QPointF location =
            toGlobal(QPointF(values.at(0).toInt(), values.at(1).toInt()) / ratio);
        moving = location != m_reported;
        m_freshness.seen(location);
        if (m_monitoring)
            report(location);
    }
    if (!m_monitoring || !m_checks)
        co_return;
    // A moving pointer is followed at the report interval, a still one looked at less often.
    m_lookDelay = moving ? m_interval : std::clamp(2 * m_lookDelay, firstLook, slowestLook);
    m_nextLook = m_scheduler.after(m_lookDelay, [this] { look(); });
}

QPointF WaylandPointer::toGlobal(QPointF qtPoint) {
    return GlobalSpace::pointFromQt(qtPoint, QtScreens::primaryBottom());
}
