// SPDX-License-Identifier: MIT
#pragma once

#include "app/appoptions.h"
#include "app/appwindows.h"
#include "app/mainmenu.h"
#include "app/petstage.h"
#include "app/shellservices.h"
#include "app/trayicon.h"
#include "assistant/assistantplanning.h"
#include "assistant/nibbetpanelview.h"
#include "charactermaking/addcharacterview.h"
#include "memory/saidlog.h"
#include "platform/instancelock.h"
#include "platform/platform.h"

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class BackendStatus;
class Characters;
class LocalActionRunner;
class LocalIdentity;
class MemoryStore;
class MoodSampler;
class PetState;
class QMenu;
class Rituals;
class ScreenPerception;

// The one object that lives for the whole run: it enforces a single running copy, shows the
// pet and starts it, hides it when asked or when a fullscreen window covers it, and keeps
// the roamer calm while it should be. It owns the tray icon and answers the menus.
class AppController : public QObject {
    Q_OBJECT
public:
    // The run's objects the controller works with; the composition root makes them, and they
    // outlive the controller.
    struct Parts {
        Characters& characters;
        MemoryStore& memory;
        LocalActionRunner& runner;
        LocalIdentity& identity;
        ScreenPerception& perception;
        Rituals& rituals;
        PetState& state;
        MoodSampler& sampler;
        // Makes the planner of a new conversation, on the diary and the backend of this run.
        std::function<std::shared_ptr<AssistantPlanning>()> makePlanner;
    };
    // Makes the pet's window and what moves it, wired to the controller.
    using PetStageFactory = std::function<PetStage(AppController&)>;
    // Builds the add-character window's content around the two callbacks (null: none).
    using AddCharacterFactory = std::function<AddCharacterView*(AddCharacterView::DoneCallback,
                                                                AddCharacterView::CloseCallback)>;

    // Builds the settings window around its close callback.
    using SettingsFactory = std::function<QWidget*(std::function<void()> close)>;

    AppController(const Platform& platform, Parts parts, AppOptions options, ShellServices shell,
                  PetStageFactory stageFactory, AddCharacterFactory addCharacterFactory,
                  QString instanceLockPath = InstanceLock::defaultPath(),
                  QObject* parent = nullptr);
    ~AppController() override;

    // The launch sequence. False when another copy is running and this one must quit.
    bool start();
    // The settings window and the backend's state for the tray; before start().
    void attachSettings(SettingsFactory factory, BackendStatus* status);

    void setupPetPanel();
    // Whether the cursor reactor may look and move: not while the user drags the pet, a trip
    // glides it, or the pet is hidden or out of the way.
    bool pointerReactionsAllowed() const;
    void toggleHidden();
    // Hides the pet while the active window fills the pet's monitor, and brings it back,
    // where it was, once that ends.
    void fullscreenChanged();
    bool clickThrough() const;
    // Lets clicks through the pet to what lies beneath, and remembers the choice.
    void setClickThrough(bool on);
    // Opens the add-character window, or brings the open one to the front.
    void showAddCharacter();
    // How much bigger than its own size the pet is drawn: 1, 1.5, 2 or 3.
    double petScale() const;
    // Grows or shrinks the pet where it stands: its bottom-right corner stays put on the
    // screen. Remembered.
    void setPetScale(double scale);
    static inline const QList<double> petScales{1, 1.5, 2, 3};
    bool hideInFullscreen() const;
    void setHideInFullscreen(bool on);
    bool keepRoaming() const;
    void setKeepRoaming(bool on);

    // Menus and commands.
    void installMainMenu();
    void showContextMenu(QMenu& menu);
    // A menu for a right click on the pet; without a tray it also carries the tray menu.
    QMenu* petControlMenu();
    void petRightClicked(QPoint globalPosition);
    void menuToggleRoaming();
    void menuPickCursorMode(const QVariant& item);
    void menuPickCharacter(const QVariant& item);
    void menuRitualNow();
    void toggleLaunchAtLogin();
    void menuCheckUpdates();
    void menuReset();
    void menuQuit();
    // Opens the settings window, or brings the open one to the front; `section` (the title of
    // one of its sections) is shown when given.
    void showSettings(const QString& section = {});
    // Version, licence, project page and the data folder.
    void showAbout();
    static inline const QString projectPage = QStringLiteral("https://tamsel.org/");
    bool launchAtLogin() const;
    Characters& characters() { return m_parts.characters; }
    void relaunchApp();
    // Opens the assistant panel: a fresh one when a request comes with it, else the open one
    // brought to the front.
    // `suggested`: the prefill is Quib's suggestion, not the user's words.
    void showNibbetPanel(const std::optional<QString>& prefill = std::nullopt,
                         bool suggested = false);
    void closeNibbetPanel();
    // What perception and the check-ins have to say, as the pet's bubbles.
    void nudgeArrived(const QString& text, const std::optional<QString>& utterance);
    void ritualMessageArrived(const QString& text);

    // Made once the pet's first frame is on the screen (or the pet starts out of sight).
    TrayIcon* trayIcon() const { return m_trayIcon.get(); }
    AppWindows& windows() { return *m_windows; }
    NibbetPanelView* nibbetWindow() const;
    AddCharacterView* addCharWindow() const;
    ScreenPerception& perception() { return m_parts.perception; }
    Rituals& rituals() { return m_parts.rituals; }
    const SaidLog& said() const { return m_said; }
    PetState& state() { return m_parts.state; }
    MoodSampler& moodSampler() { return m_parts.sampler; }
    // The pet on the screen, once started.
    PetWindow* petPanel() const { return m_petPanel; }
    Roamer* roamer() const { return m_roamer; }
    CursorReactor* reactor() const { return m_reactor; }
    PetPlacement* placement() const { return m_placement; }
    // Hidden for a fullscreen window on its monitor.
    bool outOfTheWay() const { return m_outOfTheWay; }

    const QString roamKey = QStringLiteral("quib.keepRoaming");
    // The cursor mode last in force; a stored chipkoo reads back as neutral.
    const QString cursorModeKey = QStringLiteral("quib.me.cursorMode");
    // Whether the pet gives way to fullscreen windows; on unless set to false.
    const QString hideInFullscreenKey = QStringLiteral("tamsel.hideInFullscreen");
    // Whether clicks pass through the pet; off unless set to true.
    const QString clickThroughKey = QStringLiteral("tamsel.clickThrough");
    // The pet's size, one of petScales; 1 unless set.
    const QString petScaleKey = QStringLiteral("tamsel.petScale");

Q_SIGNALS:
    // The start is complete: the pet's first frame is on the screen (or the pet started out of
    // sight), the tray icon is there and the greeting is on its way.
    void startFinished();

private:
    // What waits for the pet's first frame: the tray icon and the greeting.
    void finishStart();
    void setUpMovement();
    void cursorModeChanged();
    void setUpHooks();
    void backendStatusChanged();
    QCoro::Task<> checkForUpdates();
    std::function<void()> weakly(void (AppController::*operation)());

    Platform m_platform;
    Parts m_parts;
    // What the pet said lately, for the panel; this run only.
    SaidLog m_said;
    const AppOptions m_options;
    ShellServices m_shell;
    PetStageFactory m_stageFactory;
    AddCharacterFactory m_addCharacterFactory;
    InstanceLock m_instanceLock;
    std::unique_ptr<MainMenu> m_mainMenu;
    std::unique_ptr<AppWindows> m_windows;
    std::unique_ptr<TrayIcon> m_trayIcon;
    PetWindow* m_petPanel = nullptr;
    Roamer* m_roamer = nullptr;
    CursorReactor* m_reactor = nullptr;
    PetPlacement* m_placement = nullptr;
    bool m_outOfTheWay = false;
    std::function<void(std::function<void()>)> m_whenFirstFrameShown;
    bool m_waitingForFirstFrame = false;
    QMetaObject::Connection m_modeObserver;
    bool m_checkingUpdates = false;
    SettingsFactory m_settingsFactory;
    BackendStatus* m_backendStatus = nullptr;
};
