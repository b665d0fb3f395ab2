// SPDX-License-Identifier: MIT
#pragma once

#include <QLoggingCategory>

// One line per observable change ("PetState.mood = coding"), off by default; on with
// QT_LOGGING_RULES="tamsel.trace=true". End-to-end tests read it.
Q_DECLARE_LOGGING_CATEGORY(tamselTrace)

#define TAMSEL_TRACE qCDebug(tamselTrace).noquote().nospace
