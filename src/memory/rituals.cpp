// SPDX-License-Identifier: MIT
#include "memory/rituals.h"

#include "backend/backendclient.h"
#include "backend/backendendpoint.h"
#include "memory/memorystore.h"
#include "platform/settingsstore.h"
#include "platform/trace.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>

namespace {

constexpr double firstTickDelay = 25;
constexpr double checkInterval = 900;
constexpr double checkTolerance = 120;
constexpr int digestLines = 40;

// The message of an answer, or none when it has none or does not decode.
std::optional<QString> messageOf(const QByteArray& body) {
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    const QJsonValue message = document.object().value(QStringLiteral("message"));
    if (!message.isString())
        return std::nullopt;
    return message.toString();
}

} // namespace

Rituals::Rituals(Scheduler& scheduler, SettingsStore& settings, BackendClient& backend,
                 MemoryStore& memory, QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_settings(settings)
    , m_backend(backend)
    , m_memory(memory)
    , m_enabled(settings.value(enabledKey).toBool()) {
    if (m_enabled) {
        TAMSEL_TRACE() << "Rituals.enabled = true";
        start();
    }
}

Rituals::~Rituals() = default;

void Rituals::setEnabled(bool on) {
    m_settings.setValue(enabledKey, on);
    if (m_enabled != on) {
        m_enabled = on;
        TAMSEL_TRACE() << "Rituals.enabled = " << (on ? "true" : "false");
        Q_EMIT enabledChanged();
    }
    if (on)
        start();
    else
        m_timer.reset(); // a check-in already asked for still arrives and is shown
}

int Rituals::morningStart() const {
    const QVariant stored = m_settings.value(morningStartKey);
    return stored.isValid() ? std::clamp(stored.toInt(), 0, 23) : morningHour;
}

int Rituals::eveningStart() const {
    const QVariant stored = m_settings.value(eveningStartKey);
    return stored.isValid() ? std::clamp(stored.toInt(), 0, 23) : eveningHour;
}

void Rituals::setHours(int morningStart, int eveningStart) {
    morningStart = std::clamp(morningStart, 0, 23);
    eveningStart = std::clamp(eveningStart, 0, 23);
    if (morningStart == this->morningStart() && eveningStart == this->eveningStart())
        return;
    m_settings.setValue(morningStartKey, morningStart);
    m_settings.setValue(eveningStartKey, eveningStart);
    TAMSEL_TRACE() << "Rituals.hours = " << morningStart << " " << eveningStart;
    Q_EMIT hoursChanged();
    // Re-armed: the first check comes as soon as after a start, in the new windows.
    m_timer.reset();
    start();
}

void Rituals::start() {
    if (!m_enabled || m_timer)
        return;
    m_scheduler.afterGuarded(this, firstTickDelay, [this] { tick(); });
    QPointer<Rituals> self(this);
    m_timer = m_scheduler.every(
        checkInterval,
        [self] {
            if (self)
                self->tick();
        },
        checkTolerance);
}

QDateTime Rituals::localNow() const {
    return m_scheduler.wallTime().toLocalTime();
}

void Rituals::tick() {
    if (!m_enabled || m_inFlight)
        return;
    const QDateTime now = localNow();
    const int hour = now.time().hour();
    const QString today = dayString(now.date());
    QString key;
    QString kind;
    const int morning = morningStart();
    const int evening = eveningStart();
    if (hour >= morning && hour < std::min(morning + morningHours, 24)) {
        key = lastMorningKey;
        kind = QStringLiteral("morning");
    } else if (hour >= evening && hour < std::min(evening + eveningHours, 24)) {
        key = lastEveningKey;
        kind = QStringLiteral("evening");
    } else {
        return;
    }
    if (m_settings.value(key).toString() == today)
        return;
    m_settings.setValue(key, today);
    fire(kind);
}

bool Rituals::backendConfigured() const {
    return m_backend.isConfigured();
}

QString Rituals::needsBackendCaption() {
    return QStringLiteral("Check-ins need a backend, and none is set up: ") +
           BackendSettings::setupHint();
}

QString Rituals::needsBackendBubble() {
    return QStringLiteral("i need a backend to say more — the Nibbet panel says how \U0001F431");
}

QCoro::Task<> Rituals::fireNow() {
    if (m_inFlight)
        co_return;
    const QPointer<Rituals> self(this);
    const bool backendReady = co_await m_backend.ready();
    // Another check-in began while the keyring was asked.
    if (!self || m_inFlight)
        co_return;
    // Asked to say hi without a backend: the pet says why it cannot, not nothing.
    if (!backendReady) {
        if (onMessage)
            onMessage(needsBackendBubble());
        co_return;
    }
    fire(localNow().time().hour() < 14 ? QStringLiteral("morning") : QStringLiteral("evening"));
}

void Rituals::fire(const QString& kind) {
    setInFlight(true);
    TAMSEL_TRACE() << "Rituals.fire = " << kind;
    exchange(kind);
}

QCoro::Task<> Rituals::exchange(QString kind) {
    QPointer<Rituals> self(this);
    QByteArray body =
        QJsonDocument(QJsonObject{
                          {QStringLiteral("kind"), kind},
                          {QStringLiteral("hour"), localNow().time().hour()},
                          {QStringLiteral("memory"),
                           QJsonArray::fromStringList(m_memory.promptContext(digestLines))},
                      })
            .toJson(QJsonDocument::Compact);
    const std::optional<QByteArray> answer =
        co_await m_backend.acceptedBody(BackendEndpoint::ritual(), std::move(body));
    if (!self)
        co_return;
    const std::optional<QString> message = answer ? messageOf(*answer) : std::nullopt;
    if (message) {
        const QString text = message->trimmed();
        if (!text.isEmpty() && onMessage)
            onMessage(text);
    }
    setInFlight(false);
}

void Rituals::setInFlight(bool inFlight) {
    if (m_inFlight == inFlight)
        return;
    m_inFlight = inFlight;
    Q_EMIT inFlightChanged();
}

QString Rituals::dayString(const QDate& date) {
    return QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month()).arg(date.day());
}
