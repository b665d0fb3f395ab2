// SPDX-License-Identifier: MIT
#pragma once

#include "platform/workspace.h"

// Where the desktop cannot name its front application: none is ever known or announced.
class NoWorkspace : public Workspace {
public:
    std::optional<RunningApplication> activeApplication() override { return std::nullopt; }
};
