// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>

// A shown top-level window with this title and WM_CLASS ("<instance>\0<class>\0"), for
// tests that need another application's window on a real X server; `client` (y down, pixels)
// is where it asks to be, 200 x 100 wherever the window manager likes without one.
std::unique_ptr<QWidget> showX11Window(const QString& title, const QByteArray& wmClass,
                                       QRect client = {});
// Asks the window manager to bring the window to the front and waits until it has.
bool activateX11Window(const QWidget& window);
