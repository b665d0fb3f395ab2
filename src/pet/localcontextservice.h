// SPDX-License-Identifier: MIT
#pragma once

#include "pet/localcontextsnapshot.h"
#include "platform/platform.h"
#include "platform/workspace.h"

#include <optional>

// Samples the frontmost application, the idle time and the browser host, reusing a looked-up
// host for 18 seconds.
class LocalContextService {
public:
    explicit LocalContextService(const Platform& platform);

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

    Platform m_platform;
    std::optional<CachedHost> m_cachedBrowserHost;
};
