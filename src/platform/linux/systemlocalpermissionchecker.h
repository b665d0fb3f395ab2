// SPDX-License-Identifier: MIT
#pragma once

#include "platform/localpermissionchecking.h"

// "automation:Messages": some application is registered for sms: links. "shell": /bin/zsh
// exists and may be executed. Anything else: never.
class SystemLocalPermissionChecker : public LocalPermissionChecking {
public:
    bool isGranted(const QString& permission) override;
};
