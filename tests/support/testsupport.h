// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QImage>

// A solid square image; frames made with different colours tell which one is shown.
QImage solidImage(const QColor& color, int size = 8);
