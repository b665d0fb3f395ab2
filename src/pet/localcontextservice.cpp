// SPDX-License-Identifier: MIT
#include "pet/localcontextservice.h"

#include "pet/browsermood.h"
#include "platform/idleclock.h"
#include "platform/scheduler.h"

LocalContextService::LocalContextService(Scheduler& scheduler, IdleClock& idle,
                                         BrowserTabs& browserTabs)
    : m_scheduler(scheduler)
    , m_idle(idle)
    , m_browserTabs(browserTabs) {}

QCoro::Task<LocalContextSnapshot>
LocalContextService::context(std::optional<RunningApplication> app, bool forceBrowserRefresh) {
    LocalContextSnapshot s;
    if (app) {
        s.appId = app->appId;
        s.appName = app->name;
    }
    s.mood = Moods::from(s.appId, s.appName);
    const std::weak_ptr<const bool> alive = m_alive;
    s.browserHost = co_await browserHost(s.appId, forceBrowserRefresh);
    if (alive.expired())
        co_return s;
    if (s.browserHost)
        s.mood = BrowserMood::mood(*s.browserHost);
    s.idleSeconds = m_idle.secondsSinceLastInput();
    co_return s;
}

QCoro::Task<std::optional<QString>>
LocalContextService::browserHost(std::optional<QString> forAppId, bool forceRefresh) {
    if (!forAppId || !BrowserMood::isSupported(*forAppId))
        co_return std::nullopt;
    const double now = m_scheduler.now();
    if (!forceRefresh && m_cachedBrowserHost && m_cachedBrowserHost->appId == *forAppId &&
        now - m_cachedBrowserHost->at < browserHostTTL)
        // A copy: QCoro moves from an lvalue handed to co_return, which would empty the cache.
        co_return std::optional<QString>(m_cachedBrowserHost->host);
    const std::weak_ptr<const bool> alive = m_alive;
    std::optional<QString> host;
    if (auto address = co_await BrowserMood::run(m_browserTabs, *forAppId))
        host = BrowserMood::host(*address);
    // Lookups may finish out of order; the one asked last keeps the cache.
    if (!alive.expired() && (!m_cachedBrowserHost || m_cachedBrowserHost->at <= now))
        m_cachedBrowserHost = CachedHost{*forAppId, host, now};
    co_return host;
}
