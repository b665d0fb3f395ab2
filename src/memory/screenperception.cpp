// SPDX-License-Identifier: MIT
#include "memory/screenperception.h"

#include "backend/backendclient.h"
#include "backend/backendendpoint.h"
#include "backend/backendjson.h"
#include "memory/memorystore.h"
#include "platform/browsertabs.h"
#include "platform/screencapture.h"
#include "platform/settingsstore.h"
#include "platform/trace.h"
#include "platform/windowstack.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegion>

#include <algorithm>

namespace {

constexpr double firstLookDelay = 12;
constexpr double tickTolerance = 30;
constexpr int digestLines = 30;

} // namespace

// The first six are the desktop's well-known ones; then the Linux password managers, key
// rings and wallets by their desktop-entry ids (native and Flatpak).
const QStringList ScreenPerception::excludedAppIdPrefixes = {
    QStringLiteral("com.1password"),
    QStringLiteral("com.agilebits"),
    QStringLiteral("com.bitwarden"),
    QStringLiteral("com.lastpass"),
    QStringLiteral("com.dashlane"),
    QStringLiteral("com.apple.keychainaccess"),
    QStringLiteral("org.keepassxc"),
    QStringLiteral("keepass"),
    QStringLiteral("bitwarden"),
    QStringLiteral("1password"),
    QStringLiteral("org.gnome.seahorse"),
    QStringLiteral("seahorse"),
    QStringLiteral("org.gnome.passwordsafe"),
    QStringLiteral("org.gnome.world.secrets"),
    QStringLiteral("org.kde.kwalletmanager"),
    QStringLiteral("kwalletmanager"),
    QStringLiteral("org.electrum"),
    QStringLiteral("electrum"),
    QStringLiteral("org.bitcoincore"),
    QStringLiteral("bitcoin-qt"),
    QStringLiteral("ledger-live"),
    QStringLiteral("io.enpass"),
    QStringLiteral("enpass"),
};

const QStringList ScreenPerception::excludedNameNeedles = {
    QStringLiteral("1password"), QStringLiteral("bitwarden"),
    QStringLiteral("keychain"),  QStringLiteral("bank"),
    QStringLiteral("wallet"), // also KWalletManager and Electrum's "Bitcoin Wallet"
    QStringLiteral("vault"),     QStringLiteral("keepass"),
    QStringLiteral("password"), // "Passwords and Keys", "Password Safe"
    QStringLiteral("seahorse"),  QStringLiteral("electrum"),
    QStringLiteral("enpass"),    QStringLiteral("ledger live"),
};

ScreenPerception::ScreenPerception(Scheduler& scheduler, SettingsStore& settings,
                                   Workspace& workspace, ScreenCapture& capture,
                                   WindowStack& windows, BrowserTabs& browsers,
                                   BackendClient& backend, MemoryStore& memory, QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_settings(settings)
    , m_workspace(workspace)
    , m_capture(capture)
    , m_windows(windows)
    , m_browsers(browsers)
    , m_backend(backend)
    , m_memory(memory)
    , m_sentPicture(QFileInfo(memory.fileName()).absolutePath(), settings)
    , m_enabled(settings.value(defaultsKey).toBool())
    , m_userExclusions(settings.value(exclusionsKey).toStringList())
    , m_appSince(scheduler.now()) {
    m_memory.setRecording(m_enabled);
    if (m_enabled)
        start();
}

ScreenPerception::~ScreenPerception() = default;

void ScreenPerception::setEnabled(bool on) {
    m_settings.setValue(defaultsKey, on);
    // The switch off: nothing new goes into the diary, from here or anywhere else.
    m_memory.setRecording(on);
    if (m_enabled != on) {
        m_enabled = on;
        Q_EMIT enabledChanged();
    }
    if (!on) {
        m_timer.reset();
        setWatching(QStringLiteral("—"));
        return;
    }
    setNeedsPermission(!m_capture.requestAccess());
    start();
}

bool ScreenPerception::paused() const {
    return m_scheduler.now() < m_pausedUntil;
}

void ScreenPerception::pauseFor(double seconds) {
    m_pausedUntil = m_scheduler.now() + seconds;
    m_scheduler.afterGuarded(this, seconds, [this] {
        if (paused())
            return;
        TAMSEL_TRACE() << "Perception.paused = false";
        Q_EMIT pausedChanged();
    });
    TAMSEL_TRACE() << "Perception.paused = true";
    setWatching(QStringLiteral("paused for now"));
    Q_EMIT pausedChanged();
}

void ScreenPerception::start() {
    if (!m_enabled || m_timer)
        return;
    // Not cancelled by switching off: it finds the switch off and does nothing.
    m_scheduler.afterGuarded(this, firstLookDelay, [this] { tick(); });
    QPointer<ScreenPerception> self(this);
    m_timer = m_scheduler.every(
        interval,
        [self] {
            if (self)
                self->tick();
        },
        tickTolerance);
}

QCoro::Task<> ScreenPerception::tick() {
    if (!m_enabled || m_inFlight || paused())
        co_return;
    QPointer<ScreenPerception> self(this);
    const bool locked = co_await m_capture.isScreenLocked();
    if (!self)
        co_return;
    if (locked) {
        TAMSEL_TRACE() << "Perception.tick = skipped (locked)";
        co_return;
    }
    if (!m_capture.preflightAccess()) {
        setNeedsPermission(true);
        co_return;
    }
    setNeedsPermission(false);

    const std::optional<RunningApplication> front = m_workspace.activeApplication();
    const QString name = front && front->name && !front->name->isEmpty()
                             ? *front->name
                             : QStringLiteral("your screen");
    if (name != m_lastApp) {
        m_lastApp = name;
        m_appSince = m_scheduler.now();
    }
    setWatching(name);
    if (isExcluded(front)) {
        setWatching(QStringLiteral("paused — ") + name + QStringLiteral(" is private"));
        TAMSEL_TRACE() << "Perception.tick = paused (private)";
        co_return;
    }

    // Without a backend there is nobody to show the picture to: do not take it.
    const bool backendReady = co_await m_backend.ready();
    if (!self || !backendReady)
        co_return;
    const QList<QRect> displays = m_capture.displays();
    if (displays.isEmpty())
        co_return;
    const std::optional<QList<StackedWindow>> windows = co_await m_windows.windows();
    if (!self)
        co_return;
    setWindowsKnown(!windows                ? WindowsKnown::nothing
                    : placesKnown(*windows) ? WindowsKnown::places
                                            : WindowsKnown::listOnly);
    QList<QRect> masks;
    if (m_windowsKnown == WindowsKnown::places) {
        masks = co_await privateFrames(*windows);
        if (!self)
            co_return;
    } else {
        const std::optional<QString> why = co_await unsafeWithoutPlaces(front, windows);
        if (!self)
            co_return;
        if (why) {
            setWatching(*why);
            TAMSEL_TRACE() << "Perception.tick = paused (windows unknown)";
            co_return;
        }
    }
    const QRect display = frontDisplay(windows.value_or(QList<StackedWindow>()), displays);
    std::optional<QByteArray> image = co_await m_capture.captureJpegBase64(
        display, masks, captureSize(display.size()), jpegQuality);
    if (self && image)
        Q_EMIT pictureTaken();
    // Switched off while the picture was taken, or another tick got there first: drop it.
    if (!self || !image || !m_enabled || m_inFlight)
        co_return;
    // A private window that came or moved while the picture was taken may be in it uncovered.
    const std::optional<QList<StackedWindow>> after = co_await m_windows.windows();
    if (!self)
        co_return;
    bool moved = !after || placesKnown(*after) != (m_windowsKnown == WindowsKnown::places);
    if (!moved && m_windowsKnown == WindowsKnown::places) {
        const QList<QRect> afterMasks = co_await privateFrames(*after);
        if (!self)
            co_return;
        QRegion uncovered;
        for (const QRect& m : afterMasks)
            uncovered += m.intersected(display);
        for (const QRect& m : masks)
            uncovered -= m;
        moved = !uncovered.isEmpty();
    } else if (!moved) {
        moved = (co_await unsafeWithoutPlaces(front, after)).has_value();
        if (!self)
            co_return;
    }
    if (moved) {
        TAMSEL_TRACE() << "Perception.tick = dropped (windows moved)";
        co_return;
    }
    if (!m_enabled || m_inFlight)
        co_return;
    TAMSEL_TRACE() << "Perception.masked = " << masks.size();
    setInFlight(true);

    const auto secondsInApp = static_cast<qint64>(m_scheduler.now() - m_appSince);
    QByteArray body =
        QJsonDocument(
            QJsonObject{
                {QStringLiteral("image"), QString::fromLatin1(*image)},
                {QStringLiteral("mediaType"), QStringLiteral("image/jpeg")},
                {QStringLiteral("context"),
                 QJsonObject{
                     {QStringLiteral("app"), name},
                     {QStringLiteral("secondsInApp"), secondsInApp},
                     {QStringLiteral("hour"), m_scheduler.wallTime().toLocalTime().time().hour()},
                     {QStringLiteral("lastNudge"), m_lastNudge.value_or(QString())},
                 }},
                {QStringLiteral("memory"),
                 QJsonArray::fromStringList(m_memory.promptContext(digestLines))},
            })
            .toJson(QJsonDocument::Compact);
    m_sentPicture.keep(QByteArray::fromBase64(*image));
    image.reset(); // from here the picture lives only inside the request being sent
    TAMSEL_TRACE() << "Perception.tick = sent";
    const std::optional<QByteArray> answer =
        co_await m_backend.acceptedBody(BackendEndpoint::observeScreen(), std::move(body));
    if (!self)
        co_return;
    if (answer)
        if (const std::optional<ObsBody> decoded = decodeEnvelope(*answer))
            handle(*decoded, name);
    setInFlight(false);
}

QCoro::Task<QList<QRect>> ScreenPerception::privateFrames(QList<StackedWindow> windows) {
    QPointer<ScreenPerception> self(this);
    const qint64 ownPid = QCoreApplication::applicationPid();
    QList<QRect> frames;
    for (const StackedWindow& window : windows) {
        bool hidden = window.app.pid == ownPid || isExcluded(window.app);
        if (!hidden) {
            const FrontWindow shown{window.app.appId.value_or(QString()), window.title,
                                    window.app.pid};
            hidden = co_await m_browsers.isPrivateWindow(shown);
            if (!self)
                co_return {};
        }
        if (hidden)
            frames << window.frame;
    }
    co_return frames;
}

bool ScreenPerception::placesKnown(const QList<StackedWindow>& windows) {
    return std::none_of(windows.cbegin(), windows.cend(),
                        [](const StackedWindow& w) { return w.frame.isEmpty(); });
}

QCoro::Task<std::optional<QString>>
ScreenPerception::unsafeWithoutPlaces(std::optional<RunningApplication> front,
                                      std::optional<QList<StackedWindow>> windows) {
    QPointer<ScreenPerception> self(this);
    if (!front || (!front->appId && !front->name))
        co_return QStringLiteral("paused — this desktop does not say which app is in front");
    if (!windows)
        co_return QStringLiteral("paused — this desktop does not say which windows are open");
    const qint64 ownPid = QCoreApplication::applicationPid();
    for (const StackedWindow& window : std::as_const(*windows)) {
        // Our own windows show nothing the backend is not sent anyway.
        if (window.app.pid == ownPid)
            continue;
        bool hidden = isExcluded(window.app);
        if (!hidden) {
            const FrontWindow shown{window.app.appId.value_or(QString()), window.title,
                                    window.app.pid};
            hidden = co_await m_browsers.isPrivateWindow(shown);
            if (!self)
                co_return std::nullopt;
        }
        if (hidden) {
            const QString app = window.app.name.value_or(window.app.appId.value_or(QString()));
            co_return QStringLiteral("paused — ") +
                (app.isEmpty() ? QStringLiteral("a private window") : app) +
                QStringLiteral(" is open");
        }
    }
    co_return std::nullopt;
}

QRect ScreenPerception::frontDisplay(const QList<StackedWindow>& windows,
                                     const QList<QRect>& displays) {
    const auto front = std::find_if(windows.cbegin(), windows.cend(),
                                    [](const StackedWindow& w) { return w.active; });
    QRect best = displays.first();
    if (front == windows.cend())
        return best;
    qint64 bestArea = 0;
    for (const QRect& display : displays) {
        const QRect shared = display.intersected(front->frame);
        const qint64 area = qint64(shared.width()) * shared.height();
        if (area > bestArea) {
            bestArea = area;
            best = display;
        }
    }
    return best;
}

void ScreenPerception::handle(const ObsBody& body, const QString& app) {
    if (!body.observation.isEmpty()) {
        if (m_lastObservation != body.observation) {
            m_lastObservation = body.observation;
            Q_EMIT lastObservationChanged();
        }
        m_memory.record(QStringLiteral("observation"), app, body.observation);
    }
    if (!body.shouldNudge || !body.nudgeText)
        return;
    const QString text = body.nudgeText->trimmed();
    if (text.isEmpty() || text == m_lastNudge)
        return;
    m_lastNudge = text;
    TAMSEL_TRACE() << "Perception.nudge = " << text;
    if (onNudge)
        onNudge(Nudge{text, utterance(body.suggestedAction)});
}

bool ScreenPerception::isExcluded(const std::optional<RunningApplication>& app) const {
    const QString id = app ? app->appId.value_or(QString()).toLower() : QString();
    const QString name = app ? app->name.value_or(QString()).toLower() : QString();
    const auto startsId = [&id](const QString& prefix) { return id.startsWith(prefix); };
    const auto inName = [&name](const QString& needle) {
        return !needle.isEmpty() && name.contains(needle);
    };
    return std::any_of(excludedAppIdPrefixes.cbegin(), excludedAppIdPrefixes.cend(), startsId) ||
           std::any_of(excludedNameNeedles.cbegin(), excludedNameNeedles.cend(), inName) ||
           std::any_of(m_userExclusions.cbegin(), m_userExclusions.cend(), inName);
}

std::optional<QString> ScreenPerception::utterance(const std::optional<SuggestedAction>& action) {
    if (!action || !action->kind)
        return std::nullopt;
    const QString detail = action->detail.value_or(QString()).trimmed();
    if (detail.isEmpty())
        return std::nullopt;
    if (*action->kind == QLatin1String("open_url") || *action->kind == QLatin1String("open_app"))
        return QStringLiteral("open ") + detail;
    if (*action->kind == QLatin1String("messages.draft"))
        return QStringLiteral("draft a message ") + detail;
    return std::nullopt;
}

QSize ScreenPerception::captureSize(QSize display) {
    const double scale = std::min(maxWidth / display.width(), 1.0);
    return QSize(std::max(1, static_cast<int>(display.width() * scale)),
                 std::max(1, static_cast<int>(display.height() * scale)));
}

std::optional<ScreenPerception::ObsBody> ScreenPerception::decodeEnvelope(const QByteArray& body) {
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonValue inner = document.object().value(QStringLiteral("observation"));
    if (!document.isObject() || !inner.isObject())
        return std::nullopt;
    const QJsonObject object = inner.toObject();
    const QJsonValue observation = object.value(QStringLiteral("observation"));
    const QJsonValue shouldNudge = object.value(QStringLiteral("shouldNudge"));
    if (!observation.isString() || !shouldNudge.isBool())
        return std::nullopt;
    ObsBody decoded;
    decoded.observation = observation.toString();
    decoded.shouldNudge = shouldNudge.toBool();
    if (!BackendJson::readOptionalText(object, QStringLiteral("nudgeText"), decoded.nudgeText) ||
        !BackendJson::readOptionalText(object, QStringLiteral("mood"), decoded.mood))
        return std::nullopt;
    const QJsonValue action = object.value(QStringLiteral("suggestedAction"));
    if (action.isObject()) {
        SuggestedAction suggested;
        if (!BackendJson::readOptionalText(action.toObject(), QStringLiteral("kind"),
                                           suggested.kind) ||
            !BackendJson::readOptionalText(action.toObject(), QStringLiteral("detail"),
                                           suggested.detail))
            return std::nullopt;
        decoded.suggestedAction = suggested;
    } else if (!action.isUndefined() && !action.isNull()) {
        return std::nullopt;
    }
    return decoded;
}

void ScreenPerception::addExclusion(const QString& text) {
    const QString word = text.trimmed().toLower();
    if (word.isEmpty() || m_userExclusions.contains(word))
        return;
    m_userExclusions.append(word);
    storeExclusions();
}

void ScreenPerception::removeExclusion(const QString& text) {
    m_userExclusions.removeAll(text.toLower());
    storeExclusions();
}

QCoro::Task<QStringList> ScreenPerception::appsShownNow() {
    const QPointer<ScreenPerception> self(this);
    const std::optional<QList<StackedWindow>> windows = co_await m_windows.windows();
    if (!self || !windows)
        co_return {};
    const qint64 ownPid = QCoreApplication::applicationPid();
    QStringList names;
    for (const StackedWindow& window : *windows) {
        // Exclusions match names: an application without one could not be excluded by it.
        const QString name = window.app.name.value_or(QString()).trimmed();
        if (name.isEmpty() || window.app.pid == ownPid || isExcluded(window.app) ||
            names.contains(name, Qt::CaseInsensitive))
            continue;
        names << name;
    }
    names.sort(Qt::CaseInsensitive);
    co_return names;
}

void ScreenPerception::storeExclusions() {
    m_settings.setValue(exclusionsKey, m_userExclusions);
    Q_EMIT userExclusionsChanged();
}

bool ScreenPerception::backendConfigured() const {
    return m_backend.isConfigured();
}

QString ScreenPerception::needsBackendText() {
    return QStringLiteral("Remember my day needs a backend to describe what it sees, and none "
                          "is set up: ") +
           BackendSettings::setupHint();
}

void ScreenPerception::askForCaptureAgain() {
    setNeedsPermission(!m_capture.requestAccess());
    if (!m_needsPermission)
        start();
}

void ScreenPerception::openScreenRecordingSettings() {
    m_capture.openScreenRecordingSettings();
}

void ScreenPerception::setWatching(const QString& text) {
    if (m_watching == text)
        return;
    m_watching = text;
    Q_EMIT watchingChanged();
}

void ScreenPerception::setNeedsPermission(bool needs) {
    if (m_needsPermission == needs)
        return;
    m_needsPermission = needs;
    TAMSEL_TRACE() << "Perception.needsPermission = " << (needs ? "true" : "false");
    Q_EMIT needsPermissionChanged();
}

void ScreenPerception::setWindowsKnown(WindowsKnown known) {
    if (m_windowsKnown == known)
        return;
    m_windowsKnown = known;
    Q_EMIT windowsKnownChanged();
}

QString ScreenPerception::windowsNote() const {
    switch (m_windowsKnown) {
    case WindowsKnown::places:
        return QString();
    case WindowsKnown::listOnly:
        return QStringLiteral(
            "This desktop does not tell where windows are, so private ones cannot be covered "
            "in the picture. Nibbet looks only while the app in front is known and no private "
            "app or private browser window is open at all.");
    case WindowsKnown::nothing:
        break;
    }
    return QStringLiteral("This desktop tells neither where windows are nor which are open, so "
                          "Nibbet cannot keep private windows out of a picture and does not "
                          "look.");
}

void ScreenPerception::setInFlight(bool inFlight) {
    if (m_inFlight == inFlight)
        return;
    m_inFlight = inFlight;
    Q_EMIT inFlightChanged();
}
