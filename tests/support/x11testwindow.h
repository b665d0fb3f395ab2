// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <memory>

// A shown top-level window with this title and WM_CLASS ("<instance>\0<class>\0"), for
// tests that need another application's window on a real X server.
std::unique_ptr<QWidget> showX11Window(const QString& title, const QByteArray& wmClass);
// Asks the window manager to bring the window to the front and waits until it has.
bool activateX11Window(const QWidget& window);
