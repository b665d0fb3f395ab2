// SPDX-License-Identifier: MIT
#pragma once

#include "backend/backendsettings.h"

#include <QCoro/QCoroTask>
#include <QString>

class Scheduler;

// "Test connection": one cheap authenticated request with settings the user has typed but not
// necessarily kept. It asks the check-in function with an empty body, which a Tamsel backend
// refuses after checking the key and the secret and before any model is asked.
class ConnectionProbe {
public:
    enum class Outcome {
        connected,
        wrongCredentials, // 401 or 403
        insecureAddress,  // plain http to another computer: refused before sending
        incomplete,       // no address, key or secret, or one that cannot be sent
        unreachable,
        timedOut,
        notTamsel, // something answered, but not as a Tamsel backend does
    };

    struct Result {
        Outcome outcome = Outcome::incomplete;
        QString text; // what happened, in words for the window
    };

    // The whole exchange is bounded by this.
    static constexpr double timeoutSeconds = 10;

    static QCoro::Task<Result> run(BackendSettings settings, Scheduler& scheduler);
    // What an answer with `status` and `body` says about the far end.
    static Outcome classify(int status, const QByteArray& body);
    static QString describe(Outcome outcome, const BackendSettings& settings,
                            const QString& detail = {});
};
