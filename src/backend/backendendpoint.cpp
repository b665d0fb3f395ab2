// SPDX-License-Identifier: MIT
#include "backend/backendendpoint.h"

bool BackendEndpoint::accepts(int status) const {
    switch (success) {
    case Success::exactly200:
        return status == 200;
    case Success::any2xx:
        return status >= 200 && status <= 299;
    }
    return false;
}

BackendEndpoint BackendEndpoint::generateImage() {
    return {QStringLiteral("/functions/v1/generate-image"), 300, Success::exactly200, 300};
}

BackendEndpoint BackendEndpoint::assistantPlan() {
    return {QStringLiteral("/functions/v1/assistant-plan"), 20, Success::any2xx, 20};
}

BackendEndpoint BackendEndpoint::observeScreen() {
    return {QStringLiteral("/functions/v1/observe-screen"), 30, Success::exactly200, 30};
}

BackendEndpoint BackendEndpoint::ritual() {
    return {QStringLiteral("/functions/v1/ritual"), 30, Success::exactly200, 30};
}
