// SPDX-License-Identifier: MIT
#pragma once

#include "pet/localcontextsnapshot.h"
#include "platform/workspace.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class BrowserTabs;
class IdleClock;
class Scheduler;

// Samples the active application, the idle time and the browser host, reusing a looked-up
// host for 18 seconds. A browser lookup may take a while (it reads the browser's files off the
// main thread): the sample then completes later, and the caller awaits it.
class LocalContextService {
public:
    LocalContextService(Scheduler& scheduler, IdleClock& idle, BrowserTabs& browserTabs);

    QCoro::Task<LocalContextSnapshot> context(std::optional<RunningApplication> app,
                                              bool forceBrowserRefresh);
    QCoro::Task<std::optional<QString>> browserHost(std::optional<QString> forAppId,
                                                    bool forceRefresh);

    const double browserHostTTL = 18.0;

private:
    struct CachedHost {
        QString appId;
        std::optional<QString> host;
        double at = 0;
    };

    Scheduler& m_scheduler;
    IdleClock& m_idle;
    BrowserTabs& m_browserTabs;
    std::optional<CachedHost> m_cachedBrowserHost;
    // A lookup that finishes after this service is gone must not touch it.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};
