// SPDX-License-Identifier: MIT
#include "platform/linux/screensaverstate.h"

#include <QCoro/QCoroSignal>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <chrono>
#include <memory>

namespace {

struct Locker {
    const char* service;
    const char* path;
};

constexpr Locker lockers[] = {
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver"},
    {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver"},
};

QDBusMessage getActive(const Locker& locker) {
    return QDBusMessage::createMethodCall(QLatin1String(locker.service), QLatin1String(locker.path),
                                          QLatin1String(locker.service),
                                          QStringLiteral("GetActive"));
}

} // namespace

QCoro::Task<bool> ScreenSaverState::active() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return false;
    for (const Locker& locker : lockers) {
        auto watcher = std::make_unique<QDBusPendingCallWatcher>(bus.asyncCall(getActive(locker)));
        if (!watcher->isFinished()) {
            const auto finished = co_await qCoro(watcher.get(), &QDBusPendingCallWatcher::finished,
                                                 std::chrono::seconds(1));
            if (!finished)
                continue;
        }
        const QDBusPendingReply<bool> reply = *watcher;
        if (reply.isValid())
            co_return reply.value();
    }
    co_return false;
}
