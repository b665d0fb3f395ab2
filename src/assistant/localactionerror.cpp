// SPDX-License-Identifier: MIT
#include "assistant/localactionerror.h"

LocalActionError::LocalActionError(Kind kind, const QString& payload)
    : m_kind(kind)
    , m_payload(payload) {}

LocalActionError LocalActionError::unknownAction(const QString& action) {
    return {Kind::unknownAction, action};
}

LocalActionError LocalActionError::approvalRequired(const QString& action) {
    return {Kind::approvalRequired, action};
}

LocalActionError LocalActionError::missingLocalPermission(const QString& permission) {
    return {Kind::missingLocalPermission, permission};
}

LocalActionError LocalActionError::invalidArgument(const QString& key) {
    return {Kind::invalidArgument, key};
}

LocalActionError LocalActionError::executionFailed(const QString& message) {
    return {Kind::executionFailed, message};
}

LocalActionError LocalActionError::expiredCommand() {
    return {Kind::expiredCommand, QString()};
}

LocalActionError LocalActionError::approvalProofMismatch() {
    return {Kind::approvalProofMismatch, QString()};
}

QString LocalActionError::message() const {
    switch (m_kind) {
    case Kind::unknownAction:
        return QStringLiteral("Unknown action: ") + m_payload;
    case Kind::approvalRequired:
        return QStringLiteral("Approval is required for ") + m_payload + QLatin1Char('.');
    case Kind::missingLocalPermission:
        return QStringLiteral("Missing local permission: ") + m_payload + QLatin1Char('.');
    case Kind::invalidArgument:
        return QStringLiteral("Invalid or missing argument: ") + m_payload;
    case Kind::executionFailed:
        return m_payload;
    case Kind::expiredCommand:
        return QStringLiteral("The command has expired.");
    case Kind::approvalProofMismatch:
        return QStringLiteral("The approval does not match this command.");
    }
    return m_payload;
}
