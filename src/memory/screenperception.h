// SPDX-License-Identifier: MIT
#pragma once

#include "memory/nudge.h"
#include "memory/sentpicturekeeper.h"
#include "platform/scheduler.h"
#include "platform/stackedwindow.h"
#include "platform/workspace.h"

#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class BackendClient;
class BrowserTabs;
class MemoryStore;
class ScreenCapture;
class SettingsStore;
class WindowStack;

// "Remember my day": while switched on, looks every four minutes at the monitor that holds
// the window in front, unless a private application is in front or the screen is locked, and
// sends a small JPEG with a little context to the backend. Every private window shown
// (password managers and the like, the user's never-watch apps, private and incognito
// browser windows, our own windows) is painted over, frame included, before the picture is
// scaled. The one-line observation goes into the memory diary; a new nudge goes to the
// controller. No picture is written anywhere, unless the user asks to keep the last one sent.
class ScreenPerception : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)
    Q_PROPERTY(QString watching READ watching NOTIFY watchingChanged)
    Q_PROPERTY(QString lastObservation READ lastObservation NOTIFY lastObservationChanged)
    Q_PROPERTY(bool needsPermission READ needsPermission NOTIFY needsPermissionChanged)
    Q_PROPERTY(QStringList userExclusions READ userExclusions NOTIFY userExclusionsChanged)
    Q_PROPERTY(bool inFlight READ inFlight NOTIFY inFlightChanged)
    Q_PROPERTY(bool paused READ paused NOTIFY pausedChanged)
    Q_PROPERTY(WindowsKnown windowsKnown READ windowsKnown NOTIFY windowsKnownChanged)

public:
    // What the desktop told at the last look of where its windows are.
    enum class WindowsKnown {
        places,   // every window's place: private ones are painted over
        listOnly, // which windows are open, not where: no look while a private one is open
        nothing,  // neither: no look
    };
    Q_ENUM(WindowsKnown)

    struct SuggestedAction {
        std::optional<QString> kind;
        std::optional<QString> detail;
    };
    struct ObsBody {
        QString observation;
        bool shouldNudge = false;
        std::optional<QString> nudgeText;
        std::optional<QString> mood; // decoded, not used
        std::optional<SuggestedAction> suggestedAction;
    };

    const QString defaultsKey = QStringLiteral("quib.perception.enabled");
    const QString exclusionsKey = QStringLiteral("quib.perception.userExclusions");
    static constexpr double interval = 240;
    static constexpr double maxWidth = 1280;
    static constexpr double jpegQuality = 0.5;
    // How long "Pause for an hour" holds the looks.
    static constexpr double hourPause = 3600;
    // Lower-case prefixes of application ids and fragments of application names that are
    // never captured: password managers, keychains and wallets, banking.
    static const QStringList excludedAppIdPrefixes;
    static const QStringList excludedNameNeedles;

    // Starts looking when the stored switch is on. Asks through `backend`; while it has no
    // usable settings no picture is taken.
    ScreenPerception(Scheduler& scheduler, SettingsStore& settings, Workspace& workspace,
                     ScreenCapture& capture, WindowStack& windows, BrowserTabs& browsers,
                     BackendClient& backend, MemoryStore& memory, QObject* parent = nullptr);
    ~ScreenPerception() override;

    bool enabled() const { return m_enabled; }
    QString watching() const { return m_watching; }
    QString lastObservation() const { return m_lastObservation; }
    bool needsPermission() const { return m_needsPermission; }
    // Whether a backend is set up to describe what it sees; without one nothing is looked at.
    bool backendConfigured() const;
    static QString needsBackendText();
    QStringList userExclusions() const { return m_userExclusions; }
    bool inFlight() const { return m_inFlight; }
    WindowsKnown windowsKnown() const { return m_windowsKnown; }
    // What that means for the looks, in plain words; empty where every place is known.
    QString windowsNote() const;
    std::optional<QString> lastNudge() const { return m_lastNudge; }
    // The last picture sent, kept beside the diary while the user asks for it.
    SentPictureKeeper& sentPicture() { return m_sentPicture; }

    // Switching on asks for the capture permission.
    void setEnabled(bool on);
    // No look for `seconds` from now, whatever is in front; the switch stays as it is.
    void pauseFor(double seconds);
    bool paused() const;
    void addExclusion(const QString& text);
    void removeExclusion(const QString& text);
    // The names of the applications with a window shown now that could still be excluded:
    // not ours, not kept out already; each once, in alphabetical order. Empty where the
    // desktop does not tell its windows.
    QCoro::Task<QStringList> appsShownNow();
    void openScreenRecordingSettings();
    // Asks the desktop again for the screen (the screenshot portal, where it refused).
    void askForCaptureAgain();

    // Whether `app` (none: nothing in front) must never be captured.
    bool isExcluded(const std::optional<RunningApplication>& app) const;
    // The request the assistant is offered for a suggested action, if it is usable.
    static std::optional<QString> utterance(const std::optional<SuggestedAction>& action);
    // The frame size for a display: at most `maxWidth` wide, never enlarged.
    static QSize captureSize(QSize display);
    // The display that holds most of the window in front; the first (primary) one when no
    // window is in front or it lies on none. `displays` is not empty.
    static QRect frontDisplay(const QList<StackedWindow>& windows, const QList<QRect>& displays);
    // An observe-screen answer, or none when it does not decode.
    static std::optional<ObsBody> decodeEnvelope(const QByteArray& body);

    // Receives each new nudge; set once by the controller.
    std::function<void(const Nudge&)> onNudge;

Q_SIGNALS:
    void enabledChanged();
    void watchingChanged();
    void lastObservationChanged();
    void needsPermissionChanged();
    void userExclusionsChanged();
    void inFlightChanged();
    void pausedChanged();
    void windowsKnownChanged();
    // A picture of the screen was just taken (the pet shows it).
    void pictureTaken();

private:
    void start();
    QCoro::Task<> tick();
    void setWatching(const QString& text);
    void setNeedsPermission(bool needs);
    void setInFlight(bool inFlight);
    void storeExclusions();
    void handle(const ObsBody& body, const QString& app);
    // The frames of the private windows among `windows`.
    QCoro::Task<QList<QRect>> privateFrames(QList<StackedWindow> windows);
    void setWindowsKnown(WindowsKnown known);
    // Whether the desktop gave the place of each of `windows`.
    static bool placesKnown(const QList<StackedWindow>& windows);
    // Where private windows cannot be painted over, a picture is safe only with a known app in
    // front and no private window open anywhere: why it is not, as the watching line says it;
    // none when it is.
    QCoro::Task<std::optional<QString>>
    unsafeWithoutPlaces(std::optional<RunningApplication> front,
                        std::optional<QList<StackedWindow>> windows);

    Scheduler& m_scheduler;
    SettingsStore& m_settings;
    Workspace& m_workspace;
    ScreenCapture& m_capture;
    WindowStack& m_windows;
    BrowserTabs& m_browsers;
    BackendClient& m_backend;
    MemoryStore& m_memory;
    SentPictureKeeper m_sentPicture;

    bool m_enabled = false;
    QString m_watching = QStringLiteral("—");
    QString m_lastObservation;
    bool m_needsPermission = false;
    QStringList m_userExclusions;
    Timer m_timer;
    QString m_lastApp;
    double m_appSince = 0; // the scheduler's monotonic seconds
    std::optional<QString> m_lastNudge;
    bool m_inFlight = false;
    // Until the first look, as if every place were known: nothing to warn about yet.
    WindowsKnown m_windowsKnown = WindowsKnown::places;
    double m_pausedUntil = 0; // the scheduler's monotonic seconds
};
