// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>

class BackendClient;
class BackendSettingsHolder;
struct BackendReply;

// The backend's state in words for the tray: whether one is set up, and what the last
// exchange with it showed.
class BackendStatus : public QObject {
    Q_OBJECT
    Q_PROPERTY(State state READ state NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)

public:
    enum class State { notSetUp, untried, connected, refused, unreachable };
    Q_ENUM(State)

    BackendStatus(const BackendSettingsHolder& settings, BackendClient& client,
                  QObject* parent = nullptr);

    State state() const { return m_state; }
    // "Nibbet: offline planner only — Set up a backend…", "Connected to 127.0.0.1:8787", …
    QString text() const;
    // What went wrong, for a bubble; empty unless the state is refused or unreachable.
    QString problem() const;

Q_SIGNALS:
    void changed();

private:
    void settingsChanged();
    void exchangeEnded(const BackendReply& reply);
    void setState(State state);
    QString host() const;

    const BackendSettingsHolder& m_settings;
    State m_state = State::notSetUp;
};
