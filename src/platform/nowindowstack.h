// SPDX-License-Identifier: MIT
#pragma once

#include "platform/windowstack.h"

// Where the desktop tells neither which windows are open nor where.
class NoWindowStack : public WindowStack {
public:
    QCoro::Task<std::optional<QList<StackedWindow>>> windows() override { co_return std::nullopt; }
};
