// SPDX-License-Identifier: MIT
#include "app/appcontroller.h"

#include "app/alerts.h"
#include "app/menuitems.h"
#include "app/petcontrolmenu.h"
#include "app/petplacement.h"
#include "app/traymenu.h"
#include "app/updatechecker.h"
#include "assistant/asksectionview.h"
#include "backend/backendstatus.h"
#include "characters/characters.h"
#include "memory/memorystore.h"
#include "memory/rituals.h"
#include "memory/screenperception.h"
#include "movement/cursorreactor.h"
#include "movement/roamer.h"
#include "pet/moodsampler.h"
#include "pet/petstate.h"
#include "platform/fullscreenwatch.h"
#include "platform/launchatlogin.h"
#include "platform/lifecycle.h"
#include "platform/petwindow.h"
#include "platform/scheduler.h"
#include "platform/screens.h"
#include "platform/settingsstore.h"
#include "platform/standardfolders.h"
#include "platform/trace.h"

#include <QCoreApplication>
#include <QMenu>
#include <QSystemTrayIcon>

namespace {

// How long the pet says a nudge, a check-in and that its diary cannot be written.
constexpr double nudgeSeconds = 14;
constexpr double checkInSeconds = 16;
constexpr double diaryTroubleSeconds = 12;

} // namespace

AppController::AppController(const Platform& platform, Parts parts, AppOptions options,
                             ShellServices shell, PetStageFactory stageFactory,
                             AddCharacterFactory addCharacterFactory, QString instanceLockPath,
                             QObject* parent)
    : QObject(parent)
    , m_platform(platform)
    , m_parts(std::move(parts))
    , m_options(options)
    , m_shell(std::move(shell))
    , m_stageFactory(std::move(stageFactory))
    , m_addCharacterFactory(std::move(addCharacterFactory))
    , m_instanceLock(std::move(instanceLockPath)) {}

AppController::~AppController() = default;

bool AppController::start() {
    if (m_options.singleInstance && !m_instanceLock.tryAcquire())
        return false;
    installMainMenu();
    if (m_backendStatus)
        connect(m_backendStatus, &BackendStatus::changed, this,
                &AppController::backendStatusChanged);
    setupPetPanel();
    // The tray icon and the greeting bubble (with the fonts they load) wait until the pet is
    // on the screen: the user sees it sooner.
    m_waitingForFirstFrame = m_whenFirstFrameShown && m_petPanel->isVisible();
    if (m_waitingForFirstFrame)
        m_parts.sampler.holdGreeting();
    m_parts.sampler.start();
    connect(&m_parts.characters, &Characters::quibCharacterChanged, &m_parts.state,
            &PetState::refreshCharacter);
    setUpHooks();
    // The add-character window a second after launch, for working on it.
    if (m_options.openAddCharacter)
        m_platform.scheduler.afterGuarded(this, 1.0, [this] { showAddCharacter(); });
    if (m_waitingForFirstFrame) {
        m_whenFirstFrameShown(weakly(&AppController::finishStart));
        // A desktop that never shows the window must not cost the user the tray.
        m_platform.scheduler.afterGuarded(this, 3.0, [this] { finishStart(); });
    } else {
        finishStart();
    }
    return true;
}

void AppController::finishStart() {
    if (m_trayIcon)
        return;
    m_waitingForFirstFrame = false;
    m_trayIcon = std::make_unique<TrayIcon>([this](QMenu& menu) { showContextMenu(menu); });
    m_trayIcon->onLeftClick = [self = QPointer(this)] {
        if (self)
            self->showNibbetPanel(std::nullopt);
    };
    if (m_backendStatus)
        m_trayIcon->trayIcon().setToolTip(TrayIcon::toolTip + QLatin1Char('\n') +
                                          m_backendStatus->text());
    m_parts.sampler.releaseGreeting();
    Q_EMIT startFinished();
}

void AppController::attachSettings(SettingsFactory factory, BackendStatus* status) {
    m_settingsFactory = std::move(factory);
    m_backendStatus = status;
}

void AppController::backendStatusChanged() {
    const QString text = m_backendStatus->text();
    TAMSEL_TRACE() << "Backend.status = " << text;
    if (m_trayIcon)
        m_trayIcon->trayIcon().setToolTip(TrayIcon::toolTip + QLatin1Char('\n') + text);
    // A feature that found the backend failing says so once, in words.
    const QString problem = m_backendStatus->problem();
    if (!problem.isEmpty())
        m_parts.state.showBubble(problem, nudgeSeconds);
}

void AppController::setUpHooks() {
    const QPointer<AppController> self(this);
    m_parts.perception.onNudge = [self](const Nudge& nudge) {
        if (self)
            self->nudgeArrived(nudge.text, nudge.utterance);
    };
    m_parts.rituals.onMessage = [self](const QString& message) {
        if (self)
            self->ritualMessageArrived(message);
    };
    connect(&m_parts.perception, &ScreenPerception::pictureTaken, &m_parts.state, &PetState::look);
    connect(&m_parts.memory, &MemoryStore::writeFailed, this, [this] {
        m_parts.state.showBubble(
            QStringLiteral("I can't write my diary right now (is the disk full?). I'm keeping "
                           "today's notes and will write them down as soon as I can."),
            diaryTroubleSeconds);
    });
}

void AppController::setupPetPanel() {
    const PetStage stage = m_stageFactory(*this);
    m_whenFirstFrameShown = stage.whenFirstFrameShown;
    m_petPanel = &stage.panel;
    m_roamer = &stage.roamer;
    m_reactor = &stage.reactor;
    m_placement = &stage.placement;
    const QSizeF size = QSizeF(PetWindow::width, PetWindow::height) * petScale();
    if (petScale() != 1)
        m_petPanel->setFrame(QRectF(m_petPanel->geometry().topLeft(), size));
    m_placement->place(size);
    m_petPanel->show();
    if (m_platform.settings.boolValue(clickThroughKey))
        m_petPanel->setClickThrough(true);
    setUpMovement();
    connect(&m_platform.fullscreen, &FullscreenWatch::changed, this,
            &AppController::fullscreenChanged);
    fullscreenChanged();
    connect(&m_platform.screens, &Screens::screensChanged, this,
            [this] { m_placement->screensChanged(); });
}

void AppController::setUpMovement() {
    // Calm until the user switches roaming on.
    m_roamer->setCalmMode(!m_platform.settings.boolValue(roamKey));
    m_roamer->scheduleNextMove();

    m_reactor->setOnActiveMove(
        [this] { m_roamer->setLastCursorReaction(m_platform.scheduler.now()); });
    // The cling never survives a relaunch.
    const auto stored =
        CursorModes::fromRawValue(m_platform.settings.value(cursorModeKey).toString());
    PetState& state = m_parts.state;
    state.setCursorMode(stored && *stored != CursorMode::chipkoo ? *stored : CursorMode::neutral);
    m_reactor->start();
    m_modeObserver = connect(&state, &PetState::cursorModeChanged, this, [this] {
        m_platform.settings.setValue(cursorModeKey,
                                     CursorModes::rawValue(m_parts.state.cursorMode()));
        cursorModeChanged();
    });
    cursorModeChanged();
}

bool AppController::pointerReactionsAllowed() const {
    return !m_placement->dragging() && !m_roamer->gliding() && !m_parts.state.isHidden() &&
           !m_outOfTheWay;
}

void AppController::cursorModeChanged() {
    // No roaming while the pet clings to the pointer, nor while it keeps out of the way.
    if (m_parts.state.cursorMode() == CursorMode::chipkoo || m_outOfTheWay)
        m_roamer->setCalmMode(true);
    else
        m_roamer->setCalmMode(!m_platform.settings.boolValue(roamKey));
}

void AppController::toggleHidden() {
    PetState& state = m_parts.state;
    state.setHidden(!state.isHidden());
    TAMSEL_TRACE() << "PetState.isHidden = " << (state.isHidden() ? "true" : "false");
    if (state.isHidden()) {
        m_petPanel->hide();
        // Hidden before its first frame, the pet shows none: the start goes on without it.
        if (m_waitingForFirstFrame)
            finishStart();
    } else if (!m_outOfTheWay) {
        m_petPanel->show();
        m_reactor->ensureRunning();
    }
}

bool AppController::clickThrough() const {
    return m_platform.settings.boolValue(clickThroughKey);
}

void AppController::setClickThrough(bool on) {
    m_platform.settings.setValue(clickThroughKey, on);
    m_petPanel->setClickThrough(on);
    TAMSEL_TRACE() << "PetPanel.clickThrough = " << (on ? "true" : "false");
}

double AppController::petScale() const {
    const double stored = m_platform.settings.value(petScaleKey).toDouble();
    return petScales.contains(stored) ? stored : 1.0;
}

void AppController::setPetScale(double scale) {
    if (!petScales.contains(scale))
        return;
    m_platform.settings.setValue(petScaleKey, scale);
    if (!m_petPanel)
        return;
    // The frame's origin is its bottom-left corner, y up: the bottom stays, the left edge
    // moves by what the width changes.
    const QRectF old = m_petPanel->geometry();
    const QSizeF size = QSizeF(PetWindow::width, PetWindow::height) * scale;
    m_petPanel->setFrame(QRectF(QPointF(old.right() - size.width(), old.y()), size));
    TAMSEL_TRACE() << "PetPanel.scale = " << scale;
}

bool AppController::hideInFullscreen() const {
    return m_platform.settings.boolValue(hideInFullscreenKey, true);
}

void AppController::setHideInFullscreen(bool on) {
    m_platform.settings.setValue(hideInFullscreenKey, on);
    fullscreenChanged();
}

bool AppController::keepRoaming() const {
    return m_platform.settings.boolValue(roamKey);
}

void AppController::setKeepRoaming(bool on) {
    if (on != keepRoaming())
        menuToggleRoaming();
}

void AppController::fullscreenChanged() {
    const auto covering = m_platform.fullscreen.activeFullscreenFrame();
    const bool outOfTheWay =
        covering && hideInFullscreen() && covering->contains(m_petPanel->geometry().center());
    if (outOfTheWay == m_outOfTheWay)
        return;
    m_outOfTheWay = outOfTheWay;
    TAMSEL_TRACE() << "PetPanel.outOfTheWay = " << outOfTheWay;
    cursorModeChanged();
    if (m_parts.state.isHidden())
        return;
    if (outOfTheWay) {
        m_petPanel->hide();
        if (m_waitingForFirstFrame)
            finishStart();
    } else {
        m_petPanel->show();
        m_reactor->ensureRunning();
    }
}

std::function<void()> AppController::weakly(void (AppController::*operation)()) {
    return [self = QPointer(this), operation] {
        if (self)
            (self->*operation)();
    };
}

void AppController::installMainMenu() {
    m_mainMenu = std::make_unique<MainMenu>(weakly(&AppController::menuQuit));
    m_windows = std::make_unique<AppWindows>(*m_mainMenu);
}

void AppController::showContextMenu(QMenu& menu) {
    TrayMenu::State state;
    state.perceptionEnabled = m_parts.perception.enabled();
    state.perceptionPaused = m_parts.perception.paused();
    state.petHidden = m_parts.state.isHidden();
    state.launchAtLogin = m_shell.launchAtLogin.isEnabled();
    state.clickThrough = clickThrough();
    if (m_backendStatus)
        state.backendStatus = m_backendStatus->text();
    TrayMenu::Actions actions;
    actions.openNibbet = [self = QPointer(this)] {
        if (self)
            self->showNibbetPanel(std::nullopt);
    };
    actions.sayHi = weakly(&AppController::menuRitualNow);
    actions.pausePerception = [self = QPointer(this)] {
        if (self)
            self->m_parts.perception.pauseFor(ScreenPerception::hourPause);
    };
    actions.turnOffPerception = [self = QPointer(this)] {
        if (self)
            self->m_parts.perception.setEnabled(false);
    };
    actions.toggleHidden = weakly(&AppController::toggleHidden);
    actions.toggleLaunchAtLogin = weakly(&AppController::toggleLaunchAtLogin);
    actions.toggleClickThrough = [self = QPointer(this)] {
        if (self)
            self->setClickThrough(!self->clickThrough());
    };
    actions.openSettings = [self = QPointer(this)] {
        if (self)
            self->showSettings();
    };
    actions.setUpBackend = [self = QPointer(this)] {
        if (self)
            self->showSettings(QStringLiteral("Backend"));
    };
    actions.about = weakly(&AppController::showAbout);
    actions.checkForUpdates = weakly(&AppController::menuCheckUpdates);
    actions.reset = weakly(&AppController::menuReset);
    actions.quit = weakly(&AppController::menuQuit);
    TrayMenu::fill(menu, state, actions);
}

QMenu* AppController::petControlMenu() {
    PetControlMenu::State state;
    state.petHidden = m_parts.state.isHidden();
    state.keepRoaming = m_platform.settings.boolValue(roamKey);
    state.cursorMode = m_parts.state.cursorMode();
    Characters& characters = m_parts.characters;
    for (const QString& id : characters.availableIds()) {
        const auto package = characters.codexPackage(id);
        state.characters.append(
            {id, PetControlMenu::characterTitle(
                     id, package ? std::optional(package->manifest.displayName) : std::nullopt)});
    }
    state.currentCharacterId = characters.currentId();

    PetControlMenu::Actions actions;
    actions.toggleHidden = weakly(&AppController::toggleHidden);
    actions.toggleRoaming = weakly(&AppController::menuToggleRoaming);
    actions.pickCursorMode = [self = QPointer(this)](const QVariant& item) {
        if (self)
            self->menuPickCursorMode(item);
    };
    actions.pickCharacter = [self = QPointer(this)](const QVariant& item) {
        if (self)
            self->menuPickCharacter(item);
    };
    actions.addCharacter = weakly(&AppController::showAddCharacter);

    auto* menu = new QMenu;
    PetControlMenu::fill(*menu, state, actions);
    // With no tray to click, the pet's menu is the only way to the tray menu's commands.
    if (!(m_shell.trayAvailable && m_shell.trayAvailable())) {
        menu->addSeparator();
        showContextMenu(*menu);
    } else if (m_settingsFactory) {
        menu->addSeparator();
        MenuItems::add(*menu, QStringLiteral("Settings…"), [self = QPointer(this)] {
            if (self)
                self->showSettings();
        });
    }
    return menu;
}

void AppController::petRightClicked(QPoint globalPosition) {
    QMenu* menu = petControlMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    TAMSEL_TRACE() << "PetMenu.items = " << MenuItems::describe(*menu);
    menu->popup(globalPosition);
}

void AppController::menuToggleRoaming() {
    const bool keepRoaming = m_platform.settings.boolValue(roamKey);
    m_platform.settings.setValue(roamKey, !keepRoaming);
    // Roaming off makes the roamer calm, whatever the cursor mode.
    m_roamer->setCalmMode(keepRoaming);
    TAMSEL_TRACE() << "Roamer.calm = " << (keepRoaming ? "true" : "false");
}

void AppController::menuPickCursorMode(const QVariant& item) {
    if (item.typeId() != QMetaType::QString)
        return;
    const auto mode = CursorModes::fromRawValue(item.toString());
    if (mode == CursorMode::chipkoo) {
        m_parts.state.enterChipkoo();
        return;
    }
    m_parts.state.setCursorMode(mode.value_or(CursorMode::neutral));
}

void AppController::menuPickCharacter(const QVariant& item) {
    if (item.typeId() != QMetaType::QString)
        return;
    m_parts.characters.setCurrent(item.toString());
}

void AppController::menuRitualNow() {
    TAMSEL_TRACE() << "Rituals.fireNow";
    m_parts.rituals.fireNow();
}

void AppController::toggleLaunchAtLogin() {
    LaunchAtLogin& login = m_shell.launchAtLogin;
    const auto error = login.isEnabled() ? login.disable() : login.enable();
    if (error)
        qWarning().noquote() << QStringLiteral("Tamsel: launch-at-login toggle failed: ") + *error;
    TAMSEL_TRACE() << "LaunchAtLogin.enabled = " << (login.isEnabled() ? "true" : "false");
}

void AppController::menuCheckUpdates() {
    checkForUpdates();
}

QCoro::Task<> AppController::checkForUpdates() {
    // One check at a time; a second click while one runs does nothing.
    if (m_checkingUpdates)
        co_return;
    m_checkingUpdates = true;
    QPointer<AppController> self(this);
    UpdateChecker& updater = m_shell.updater;
    const UpdateChecker::Outcome outcome = co_await updater.check();
    if (!self)
        co_return;
    m_checkingUpdates = false;
    const UpdateChecker::Message message = updater.message(outcome);
    Alerts::Alert alert;
    alert.message = message.title;
    alert.informativeText = message.text;
    alert.buttons = message.offersPage
                        ? QStringList{QStringLiteral("Open Download Page"), QStringLiteral("Later")}
                        : QStringList{QStringLiteral("OK")};
    alert.warning = outcome.kind == UpdateChecker::Outcome::Kind::failed;
    if (m_shell.alerts.run(alert) == 0 && message.offersPage)
        m_shell.alerts.openLink(outcome.feed->page);
}

void AppController::menuReset() {
    Alerts::Alert alert;
    alert.message = QStringLiteral("Reset Tamsel?");
    alert.informativeText = QStringLiteral(
        "This forgets everything Nibbet remembers and all settings on this computer, and starts "
        "you over with a brand-new pet. This can't be undone.");
    alert.buttons = {QStringLiteral("Reset"), QStringLiteral("Cancel")};
    alert.warning = true;
    m_windows->setActivationPolicy(AppWindows::ActivationPolicy::regular);
    const int answer = m_shell.alerts.run(alert);
    if (!m_windows->anyVisible())
        m_windows->setActivationPolicy(AppWindows::ActivationPolicy::accessory);
    if (answer != 0)
        return;
    // Character folders and other files stay; the diary, the last picture sent and every
    // setting go.
    m_parts.memory.clear();
    m_parts.perception.sentPicture().setEnabled(false);
    m_platform.settings.clear();
    TAMSEL_TRACE() << "App.reset";
    relaunchApp();
}

void AppController::relaunchApp() {
    m_shell.lifecycle.relaunch();
}

void AppController::menuQuit() {
    m_shell.lifecycle.terminate();
}

void AppController::showSettings(const QString& section) {
    if (!m_settingsFactory)
        return;
    m_windows->show(AppWindows::Slot::settings, m_settingsFactory);
    if (QWidget* window = m_windows->window(AppWindows::Slot::settings);
        window && !section.isEmpty())
        QMetaObject::invokeMethod(window, "showSection", Q_ARG(QString, section));
}

void AppController::showAbout() {
    Alerts::Alert alert;
    alert.message = QStringLiteral("Tamsel %1").arg(QCoreApplication::applicationVersion());
    alert.informativeText =
        QStringLiteral("A pixel-art kitten that lives on your desktop.\n\nReleased under the MIT "
                       "licence.\nProject page: %1\nYour data (the diary, made characters): %2")
            .arg(projectPage, StandardFolders::appDataDir());
    alert.buttons = {QStringLiteral("OK"), QStringLiteral("Open Project Page")};
    m_windows->setActivationPolicy(AppWindows::ActivationPolicy::regular);
    const int answer = m_shell.alerts.run(alert);
    if (!m_windows->anyVisible())
        m_windows->setActivationPolicy(AppWindows::ActivationPolicy::accessory);
    if (answer == 1)
        m_shell.alerts.openLink(QUrl(projectPage));
}

bool AppController::launchAtLogin() const {
    return m_shell.launchAtLogin.isEnabled();
}

void AppController::showNibbetPanel(const std::optional<QString>& prefill, bool suggested) {
    // A request needs a fresh conversation; without one the open panel is only raised.
    if (prefill)
        m_windows->discard(AppWindows::Slot::nibbet);
    m_windows->show(AppWindows::Slot::nibbet,
                    [this, &prefill, suggested](std::function<void()> close) {
                        const NibbetPanelView::Services services{
                            m_parts.perception,   m_parts.rituals,  m_parts.memory,
                            m_parts.runner,       m_parts.identity, m_platform.scheduler,
                            m_platform.workspace, m_said,           m_parts.makePlanner};
                        auto* panel = new NibbetPanelView(prefill, services, std::move(close));
                        panel->askSection()->setInitialPromptSuggested(suggested);
                        return panel;
                    });
}

void AppController::closeNibbetPanel() {
    m_windows->close(AppWindows::Slot::nibbet);
}

NibbetPanelView* AppController::nibbetWindow() const {
    return qobject_cast<NibbetPanelView*>(m_windows->window(AppWindows::Slot::nibbet));
}

void AppController::showAddCharacter() {
    if (!m_addCharacterFactory)
        return;
    const QPointer<AppController> self(this);
    m_windows->show(AppWindows::Slot::addCharacter, [this, self](std::function<void()> close) {
        auto done = [self, close](const QString& id) {
            if (!self)
                return;
            // The registry says nothing for an unchanged id, yet a character made again
            // under it has new images.
            const bool same = id == self->m_parts.characters.currentId();
            self->m_parts.characters.setCurrent(id);
            if (same)
                self->m_parts.state.refreshCharacter();
            close();
        };
        return m_addCharacterFactory(done, close);
    });
}

AddCharacterView* AppController::addCharWindow() const {
    return qobject_cast<AddCharacterView*>(m_windows->window(AppWindows::Slot::addCharacter));
}

void AppController::nudgeArrived(const QString& text, const std::optional<QString>& utterance) {
    m_parts.state.showBubble(text, nudgeSeconds);
    m_said.add(text, m_platform.scheduler.wallTime());
    if (utterance)
        showNibbetPanel(utterance, true);
}

void AppController::ritualMessageArrived(const QString& text) {
    m_parts.state.showBubble(text, checkInSeconds);
    m_said.add(text, m_platform.scheduler.wallTime());
}
