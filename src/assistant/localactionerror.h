// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The runner's failures; message() is the text that reaches decisions and results.
class LocalActionError {
public:
    enum class Kind {
        unknownAction,
        approvalRequired,
        missingLocalPermission,
        invalidArgument,
        executionFailed,
        expiredCommand,
        approvalProofMismatch
    };

    static LocalActionError unknownAction(const QString& action);
    static LocalActionError approvalRequired(const QString& action);
    static LocalActionError missingLocalPermission(const QString& permission);
    static LocalActionError invalidArgument(const QString& key);
    static LocalActionError executionFailed(const QString& message);
    static LocalActionError expiredCommand();
    static LocalActionError approvalProofMismatch();

    Kind kind() const { return m_kind; }
    QString payload() const { return m_payload; }
    QString message() const;

    friend bool operator==(const LocalActionError&, const LocalActionError&) = default;

private:
    LocalActionError(Kind kind, const QString& payload);
    Kind m_kind;
    QString m_payload;
};
