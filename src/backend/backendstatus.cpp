// SPDX-License-Identifier: MIT
#include "backend/backendstatus.h"

#include "backend/backendclient.h"
#include "backend/backendsettingsholder.h"

#include <QUrl>

BackendStatus::BackendStatus(const BackendSettingsHolder& settings, BackendClient& client,
                             QObject* parent)
    : QObject(parent)
    , m_settings(settings) {
    connect(&settings, &BackendSettingsHolder::changed, this, &BackendStatus::settingsChanged);
    connect(&client, &BackendClient::exchangeEnded, this, &BackendStatus::exchangeEnded);
    settingsChanged();
}

void BackendStatus::settingsChanged() {
    setState(m_settings.usable() ? State::untried : State::notSetUp);
}

void BackendStatus::exchangeEnded(const BackendReply& reply) {
    if (!m_settings.usable())
        return;
    if (reply.isTransportFailure())
        setState(State::unreachable);
    else if (reply.status == 401 || reply.status == 403)
        setState(State::refused);
    else
        setState(State::connected);
}

void BackendStatus::setState(State state) {
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT changed();
}

QString BackendStatus::host() const {
    const QUrl url(m_settings.settings().baseUrl());
    return url.port() > 0 ? QStringLiteral("%1:%2").arg(url.host()).arg(url.port()) : url.host();
}

QString BackendStatus::text() const {
    switch (m_state) {
    case State::notSetUp:
        return QStringLiteral("Nibbet: offline planner only — Set up a backend…");
    case State::untried:
        return QStringLiteral("Backend at %1").arg(host());
    case State::connected:
        return QStringLiteral("Connected to %1").arg(host());
    case State::refused:
        return QStringLiteral("%1 refused the key or secret — Settings…").arg(host());
    case State::unreachable:
        return QStringLiteral("Cannot reach %1 — Settings…").arg(host());
    }
    return {};
}

QString BackendStatus::problem() const {
    switch (m_state) {
    case State::refused:
        return QStringLiteral("The backend refused my key or secret. Check them in Settings.");
    case State::unreachable:
        return QStringLiteral("I can't reach the backend right now.");
    case State::notSetUp:
    case State::untried:
    case State::connected:
        break;
    }
    return {};
}
