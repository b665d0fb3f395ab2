// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

// Whether Tamsel starts when the user logs in.
class LaunchAtLogin {
public:
    virtual ~LaunchAtLogin() = default;
    virtual bool isEnabled() const = 0;
    // Each answers the reason when it failed, none when it worked.
    virtual std::optional<QString> enable() = 0;
    virtual std::optional<QString> disable() = 0;
};
