// SPDX-License-Identifier: MIT
#pragma once

#include "platform/imagefilechooser.h"

// Qt's file dialog, which is the desktop's own where Qt has it (GNOME, KDE, the portal) and
// Qt's otherwise. Opens in the Pictures folder; does not block the event loop.
class DialogImageFileChooser : public ImageFileChooser {
public:
    QCoro::Task<QString> chooseImageFile(QWidget* parent) override;

    // "Images (*.png *.PNG *.jpg ...)": every format Qt can read, in both cases, since some
    // desktop dialogs match patterns case-sensitively.
    static QString imageFilter();
};
