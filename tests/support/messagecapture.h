// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

// Keeps every message the code under test writes (warnings and trace lines), so a test can
// look for the ones it expects and make sure no secret ever reached one. Turns the trace on.
namespace MessageCapture {
void install();
void clear();
const QStringList& all();
const QStringList& warnings();
// The first message that contains any of `needles`, or empty when none does.
QString firstContaining(const QStringList& needles);
} // namespace MessageCapture
