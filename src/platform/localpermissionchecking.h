// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Answers whether a named local permission is granted. Only looks; never prompts.
class LocalPermissionChecking {
public:
    virtual ~LocalPermissionChecking() = default;
    virtual bool isGranted(const QString& permission) = 0;
};
