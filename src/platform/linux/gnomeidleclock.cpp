// SPDX-License-Identifier: MIT
#include "platform/linux/gnomeidleclock.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QPointer>

#include <QCoroDBusPendingCall>

#include <cmath>

namespace {

const QString service = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString path = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
const QString interface = QStringLiteral("org.gnome.Mutter.IdleMonitor");
// Named here rather than in the coroutines: g++ 12 fails on string literals inside those.
const QString addIdleWatch = QStringLiteral("AddIdleWatch");
const QString addUserActiveWatch = QStringLiteral("AddUserActiveWatch");
const QString getIdletime = QStringLiteral("GetIdletime");

QDBusMessage call(const QString& method, const QVariantList& arguments = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return message;
}

QDBusMessage idleWatchCall(double seconds) {
    return call(addIdleWatch, {static_cast<qulonglong>(std::lround(seconds * 1000))});
}

std::optional<uint> watchId(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply.arguments().constFirst().toUInt();
}

} // namespace

std::unique_ptr<GnomeIdleClock> GnomeIdleClock::create(QDBusConnection bus, Scheduler& scheduler,
                                                       double threshold) {
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(service))
        return nullptr;
    return std::make_unique<GnomeIdleClock>(bus, scheduler, threshold);
}

GnomeIdleClock::GnomeIdleClock(QDBusConnection bus, Scheduler& scheduler, double threshold)
    : m_bus(bus)
    , m_clock(scheduler, threshold) {
    m_bus.connect(service, path, interface, QStringLiteral("WatchFired"), this,
                  SLOT(watchFired(uint)));
    start();
}

double GnomeIdleClock::secondsSinceLastInput() {
    return m_clock.secondsSinceLastInput();
}

QCoro::Task<> GnomeIdleClock::start() {
    QPointer<GnomeIdleClock> self(this);
    const QDBusPendingCall watchCall = m_bus.asyncCall(idleWatchCall(m_clock.threshold()));
    const QDBusMessage watch = co_await watchCall;
    if (!self)
        co_return;
    m_idleWatch = watchId(watch);
    const QDBusPendingCall idleCall = m_bus.asyncCall(call(getIdletime));
    const QDBusMessage idle = co_await idleCall;
    if (!self || idle.type() != QDBusMessage::ReplyMessage || idle.arguments().isEmpty())
        co_return;
    m_clock.observe(idle.arguments().constFirst().toULongLong() / 1000.0);
    if (m_clock.secondsSinceLastInput() > 0)
        watchForReturn();
}

QCoro::Task<> GnomeIdleClock::watchForReturn() {
    if (m_watchingReturn)
        co_return;
    m_watchingReturn = true;
    QPointer<GnomeIdleClock> self(this);
    // Fires once, at the next input, and is gone then.
    const QDBusPendingCall activeCall = m_bus.asyncCall(call(addUserActiveWatch));
    const QDBusMessage reply = co_await activeCall;
    if (!self)
        co_return;
    m_activeWatch = watchId(reply);
    m_watchingReturn = m_activeWatch.has_value();
}

void GnomeIdleClock::watchFired(uint id) {
    if (id == m_idleWatch) {
        m_clock.idled();
        watchForReturn();
    } else if (id == m_activeWatch) {
        m_activeWatch.reset();
        m_watchingReturn = false;
        m_clock.resumed();
    }
}
