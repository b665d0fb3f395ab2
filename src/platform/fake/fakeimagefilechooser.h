// SPDX-License-Identifier: MIT
#pragma once

#include "platform/imagefilechooser.h"

// Answers every request with `nextPath` (empty: the user cancelled) and counts them.
class FakeImageFileChooser : public ImageFileChooser {
public:
    QCoro::Task<QString> chooseImageFile(QWidget*) override {
        ++requests;
        // A copy: QCoro's co_return moves from any non-const lvalue, a member too.
        co_return QString(nextPath);
    }

    QString nextPath;
    int requests = 0;
};
