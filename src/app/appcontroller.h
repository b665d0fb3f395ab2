// SPDX-License-Identifier: MIT
#pragma once

#include "app/appoptions.h"
#include "app/appwindows.h"
#include "app/mainmenu.h"
#include "app/shellservices.h"
#include "app/trayicon.h"
#include "assistant/llmassistantruntime.h"
#include "assistant/localidentity.h"
#include "assistant/nibbetpanelview.h"
#include "characters/addcharacterview.h"
#include "memory/rituals.h"
#include "memory/screenperception.h"
#include "movement/cursorreactor.h"
#include "movement/roamer.h"
#include "pet/moodsampler.h"
#include "pet/petstate.h"
#include "platform/appcommand.h"
#include "platform/instancelock.h"
#include "platform/petwindow.h"
#include "platform/platform.h"

#include <QObject>
#include <QPointer>
#include <QSizeF>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class BackendSettings;
class LocalActionRunner;
class Characters;
class MemoryStore;
class QMenu;
class Sprites;

// The one object that lives for the whole run: it enforces a single running copy, builds
// the pet panel, places it, starts the pet and moves the panel while the user drags the pet.
// It owns the tray icon and answers the menus, the shortcuts and the command line.
class AppController : public QObject {
    Q_OBJECT
public:
    // Builds the panel with its content and returns the handle the controller moves it by.
    using PanelFactory = std::function<std::unique_ptr<PetWindow>(AppController&)>;
    // Builds the add-character window's content around the two callbacks (null: none).
    using AddCharacterFactory = std::function<AddCharacterView*(AddCharacterView::DoneCallback,
                                                                AddCharacterView::CloseCallback)>;

    AppController(const Platform& platform, Characters& characters, Sprites& sprites,
                  MemoryStore& memory, const BackendSettings& backend, LocalActionRunner& runner,
                  AppOptions options, ShellServices shell, PanelFactory panelFactory,
                  AddCharacterFactory addCharacterFactory,
                  QString instanceLockPath = InstanceLock::defaultPath(),
                  QObject* parent = nullptr);
    ~AppController() override;

    // The launch sequence. False when another copy is running and this one must quit.
    bool start();

    void setupPetPanel();
    void positionPet(QSizeF size);
    bool visibleSomewhere(QPointF origin, QSizeF size) const;
    void screensChanged();
    void dragPet(QSizeF by);
    void endDragPet();
    void toggleHidden();
    // Hides the pet while the active window fills the pet's monitor, and brings it back,
    // where it was, once that ends.
    void fullscreenChanged();
    // Lets clicks through the pet to what lies beneath, and remembers the choice.
    void setClickThrough(bool on);
    // Opens the add-character window, or brings the open one to the front.
    void showAddCharacter();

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
    void relaunchApp();
    // Opens the assistant panel: a fresh one when a request comes with it, else the open one
    // brought to the front.
    void showNibbetPanel(const std::optional<QString>& prefill = std::nullopt);
    void closeNibbetPanel();
    // A backend planner for an ask section, on the diary and the backend of this run.
    std::unique_ptr<LLMAssistantRuntime> makePlanner() const;
    // What perception and the check-ins have to say, as the pet's bubbles.
    void nudgeArrived(const QString& text, const std::optional<QString>& utterance);
    void ritualMessageArrived(const QString& text);
    // A command from the command line, of this copy or of a later one.
    void perform(const AppCommand& command);

    TrayIcon* trayIcon() const { return m_trayIcon.get(); }
    AppWindows& windows() { return *m_windows; }
    NibbetPanelView* nibbetWindow() const;
    AddCharacterView* addCharWindow() const;
    ScreenPerception& perception() { return *m_perception; }
    Rituals& rituals() { return *m_rituals; }
    PetState& state() { return *m_state; }
    MoodSampler& moodSampler() { return *m_sampler; }
    PetWindow* petPanel() const { return m_petPanel.get(); }
    bool dragging() const { return m_dragging; }
    // Hidden for a fullscreen window on its monitor.
    bool outOfTheWay() const { return m_outOfTheWay; }
    Roamer* roamer() const { return m_roamer.get(); }
    CursorReactor* reactor() const { return m_reactor.get(); }

    const QString roamKey = QStringLiteral("quib.keepRoaming");
    // The cursor mode last in force; a stored chipkoo reads back as neutral.
    const QString cursorModeKey = QStringLiteral("quib.me.cursorMode");
    // Whether the pet gives way to fullscreen windows; on unless set to false.
    const QString hideInFullscreenKey = QStringLiteral("tamsel.hideInFullscreen");
    // Whether clicks pass through the pet; off unless set to true.
    const QString clickThroughKey = QStringLiteral("tamsel.clickThrough");

private:
    QPointF topRightCorner(const QRectF& availableGeometry, QSizeF size) const;
    void setOrigin(QPointF origin);
    void setUpMovement();
    void cursorModeChanged();
    void setUpHooks();
    QCoro::Task<> checkForUpdates();
    std::function<void()> weakly(void (AppController::*operation)());

    Platform m_platform;
    Characters& m_characters;
    MemoryStore& m_memory;
    const BackendSettings& m_backend;
    const AppOptions m_options;
    ShellServices m_shell;
    PanelFactory m_panelFactory;
    AddCharacterFactory m_addCharacterFactory;
    InstanceLock m_instanceLock;
    std::unique_ptr<ScreenPerception> m_perception;
    std::unique_ptr<Rituals> m_rituals;
    LocalActionRunner& m_runner;
    LocalIdentity m_identity;
    std::unique_ptr<PetState> m_state;
    std::unique_ptr<MoodSampler> m_sampler;
    std::unique_ptr<MainMenu> m_mainMenu;
    std::unique_ptr<AppWindows> m_windows;
    std::unique_ptr<TrayIcon> m_trayIcon;
    std::unique_ptr<PetWindow> m_petPanel;
    bool m_dragging = false;
    bool m_outOfTheWay = false;
    QSizeF m_grabOffset{0, 0};
    // Declared after the panel and the state they use, so they are destroyed first.
    std::unique_ptr<Roamer> m_roamer;
    std::unique_ptr<CursorReactor> m_reactor;
    QMetaObject::Connection m_modeObserver;
    bool m_checkingUpdates = false;
};
