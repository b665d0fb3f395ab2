// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

// Lets the user pick one image file with the desktop's own open dialog.
class ImageFileChooser {
public:
    virtual ~ImageFileChooser() = default;

    // The chosen file's path, or empty when the user cancelled. The dialog belongs to
    // `parent`'s window and offers image files only, one of them, no folders.
    virtual QCoro::Task<QString> chooseImageFile(QWidget* parent) = 0;
};
