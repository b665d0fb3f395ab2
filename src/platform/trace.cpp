// SPDX-License-Identifier: MIT
#include "platform/trace.h"

Q_LOGGING_CATEGORY(tamselTrace, "tamsel.trace", QtWarningMsg)
