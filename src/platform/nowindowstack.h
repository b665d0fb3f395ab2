// SPDX-License-Identifier: MIT
#pragma once

#include "platform/windowstack.h"

// Where no window's place can be learnt.
class NoWindowStack : public WindowStack {
public:
    QCoro::Task<std::optional<QList<StackedWindow>>> windows() override { co_return std::nullopt; }
};
