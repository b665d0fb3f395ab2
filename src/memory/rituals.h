// SPDX-License-Identifier: MIT
#pragma once

#include "platform/scheduler.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

class BackendClient;
class MemoryStore;
class SettingsStore;

// The daily check-ins: once in the morning (9:00–11:59 unless the user moved it) and once in
// the evening (18:00–22:59 likewise) the backend writes a short message from the recent
// memory, which the pet says. The day of each check-in is stored before asking, so a failed
// one is not tried again that day.
class Rituals : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)
    Q_PROPERTY(bool inFlight READ inFlight NOTIFY inFlightChanged)
    Q_PROPERTY(int morningStart READ morningStart NOTIFY hoursChanged)
    Q_PROPERTY(int eveningStart READ eveningStart NOTIFY hoursChanged)

public:
    static constexpr int morningHour = 9;
    static constexpr int eveningHour = 18;
    // How long each window stays open after its first hour.
    static constexpr int morningHours = 3;
    static constexpr int eveningHours = 5;
    const QString enabledKey = QStringLiteral("quib.rituals.enabled");
    const QString lastMorningKey = QStringLiteral("quib.rituals.lastMorning");
    const QString lastEveningKey = QStringLiteral("quib.rituals.lastEvening");
    // The first hour of each window, when the user moved it.
    const QString morningStartKey = QStringLiteral("tamsel.rituals.morningHour");
    const QString eveningStartKey = QStringLiteral("tamsel.rituals.eveningHour");

    // Starts checking at once when the stored switch is on. Asks through `backend`.
    Rituals(Scheduler& scheduler, SettingsStore& settings, BackendClient& backend,
            MemoryStore& memory, QObject* parent = nullptr);
    ~Rituals() override;

    bool enabled() const { return m_enabled; }
    bool inFlight() const { return m_inFlight; }
    // Whether a backend is set up to write the check-ins.
    bool backendConfigured() const;
    // What the panel and the pet say while no backend is set up.
    static QString needsBackendCaption();
    static QString needsBackendBubble();
    void setEnabled(bool on);
    int morningStart() const;
    int eveningStart() const;
    // Moves the two windows (hours 0 to 23, each window ending by midnight) and checks again
    // from now on, as at a start.
    void setHours(int morningStart, int eveningStart);
    // A check-in by hand: morning before 14:00, evening after, whatever the switch; the
    // stored days are neither read nor written.
    QCoro::Task<> fireNow();

    // "2026-2-1": year, month and day without leading zeros.
    static QString dayString(const QDate& date);

    // Receives each check-in's text, trimmed and never blank.
    std::function<void(const QString&)> onMessage;

Q_SIGNALS:
    void enabledChanged();
    void inFlightChanged();
    void hoursChanged();

private:
    void start();
    void tick();
    void fire(const QString& kind);
    QCoro::Task<> exchange(QString kind);
    void setInFlight(bool inFlight);
    QDateTime localNow() const;

    Scheduler& m_scheduler;
    SettingsStore& m_settings;
    BackendClient& m_backend;
    MemoryStore& m_memory;
    bool m_enabled = false;
    bool m_inFlight = false;
    Timer m_timer;
};
