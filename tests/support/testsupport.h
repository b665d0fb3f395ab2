// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QImage>
#include <QString>

class QProcess;

// A solid square image; frames made with different colours tell which one is shown.
QImage solidImage(const QColor& color, int size = 8);

// Starts a D-Bus daemon of the test's own in `daemon` and gives its address; false, with the
// reason, when there is none.
bool startPrivateBus(QProcess& daemon, QString* address, QString* whyNot);
