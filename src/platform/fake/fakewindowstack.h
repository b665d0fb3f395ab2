// SPDX-License-Identifier: MIT
#pragma once

#include "platform/windowstack.h"

#include <functional>

// The windows a test lays out; none while `known` is false. `afterAsked`, when set, runs each
// time the list has been given, so a test can move windows between two looks.
class FakeWindowStack : public WindowStack {
public:
    QCoro::Task<std::optional<QList<StackedWindow>>> windows() override {
        ++asked;
        const std::optional<QList<StackedWindow>> now = known ? std::optional(list) : std::nullopt;
        if (afterAsked)
            afterAsked();
        co_return now;
    }
    QList<StackedWindow> list;
    bool known = true;
    int asked = 0;
    std::function<void()> afterAsked;
};
