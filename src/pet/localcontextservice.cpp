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

LocalContextSnapshot LocalContextService::context(const std::optional<RunningApplication>& app,
                                                  bool forceBrowserRefresh) {
    LocalContextSnapshot s;
    if (app) {
        s.bundleId = app->bundleId;
        s.appName = app->name;
    }
    s.mood = Moods::from(s.bundleId, s.appName);
    s.browserHost = browserHost(s.bundleId, forceBrowserRefresh);
    if (s.browserHost)
        s.mood = BrowserMood::mood(*s.browserHost);
    s.idleSeconds = m_idle.secondsSinceLastInput();
    return s;
}

std::optional<QString> LocalContextService::browserHost(const std::optional<QString>& forBundleId,
                                                        bool forceRefresh) {
    if (!forBundleId || !BrowserMood::isSupported(*forBundleId))
        return std::nullopt;
    const double now = m_scheduler.now();
    if (!forceRefresh && m_cachedBrowserHost && m_cachedBrowserHost->bundleId == *forBundleId &&
        now - m_cachedBrowserHost->at < browserHostTTL)
        return m_cachedBrowserHost->host;
    std::optional<QString> host;
    if (auto address = BrowserMood::run(m_browserTabs, *forBundleId))
        host = BrowserMood::host(*address);
    m_cachedBrowserHost = CachedHost{*forBundleId, host, now};
    return host;
}
