// SPDX-License-Identifier: MIT
#pragma once

#include "pet/localcontextsnapshot.h"
#include "platform/workspace.h"

#include <optional>

class BrowserTabs;
class IdleClock;
class Scheduler;

// Samples the frontmost application, the idle time and the browser host, reusing a looked-up
// host for 18 seconds.
class LocalContextService {
public:
    LocalContextService(Scheduler& scheduler, IdleClock& idle, BrowserTabs& browserTabs);

    LocalContextSnapshot context(const std::optional<RunningApplication>& app,
                                 bool forceBrowserRefresh);
    std::optional<QString> browserHost(const std::optional<QString>& forBundleId,
                                       bool forceRefresh);

    const double browserHostTTL = 18.0;

private:
    struct CachedHost {
        QString bundleId;
        std::optional<QString> host;
        double at = 0;
    };

    Scheduler& m_scheduler;
    IdleClock& m_idle;
    BrowserTabs& m_browserTabs;
    std::optional<CachedHost> m_cachedBrowserHost;
};
