// SPDX-License-Identifier: MIT
#include "app/appcontroller.h"

#include "app/alerts.h"
#include "app/menuitems.h"
#include "app/petcontrolmenu.h"
#include "app/traymenu.h"
#include "app/updatechecker.h"
#include "characters/characters.h"
#include "memory/memorystore.h"
#include "movement/screengeometry.h"
#include "platform/fullscreenwatch.h"
#include "platform/launchatlogin.h"
#include "platform/lifecycle.h"
#include "platform/pointer.h"
#include "platform/pointstring.h"
#include "platform/scheduler.h"
#include "platform/screens.h"
#include "platform/settingsstore.h"
#include "platform/trace.h"

#include <QMenu>

namespace {

// How long the pet says a nudge and a check-in.
constexpr double nudgeSeconds = 14;
constexpr double checkInSeconds = 16;

} // namespace

AppController::AppController(const Platform& platform, Characters& characters, Sprites& sprites,
                             MemoryStore& memory, const BackendSettings& backend,
                             LocalActionRunner& runner, AppOptions options, ShellServices shell,
                             PanelFactory panelFactory, AddCharacterFactory addCharacterFactory,
                             QString instanceLockPath, QObject* parent)
    : QObject(parent)
    , m_platform(platform)
    , m_characters(characters)
    , m_memory(memory)
    , m_backend(backend)
    , m_options(options)
    , m_shell(std::move(shell))
    , m_panelFactory(std::move(panelFactory))
    , m_addCharacterFactory(std::move(addCharacterFactory))
    , m_instanceLock(std::move(instanceLockPath))
    , m_perception(std::make_unique<ScreenPerception>(platform.scheduler, platform.settings,
                                                      platform.workspace, platform.screenCapture,
                                                      backend, memory))
    , m_rituals(std::make_unique<Rituals>(platform.scheduler, platform.settings, backend, memory))
    , m_runner(runner)
    , m_identity(platform.settings)
    , m_state(std::make_unique<PetState>(characters.currentId(), true, platform.scheduler,
                                         platform.random, characters, sprites))
    , m_sampler(std::make_unique<MoodSampler>(
          *m_state, platform.scheduler, platform.workspace, platform.idle, platform.browserTabs,
          options.fastNap ? MoodSampler::quickNapAfter : MoodSampler::napAfter)) {}

AppController::~AppController() = default;

bool AppController::start() {
    if (m_options.singleInstance && !m_instanceLock.tryAcquire())
        return false;
    installMainMenu();
    m_trayIcon = std::make_unique<TrayIcon>([this](QMenu& menu) { showContextMenu(menu); });
    m_trayIcon->onLeftClick = [self = QPointer(this)] {
        if (self)
            self->showNibbetPanel(std::nullopt);
    };
    setupPetPanel();
    m_sampler->start();
    connect(&m_characters, &Characters::quibCharacterChanged, m_state.get(),
            &PetState::refreshCharacter);
    setUpHooks();
    // The add-character window a second after launch, for working on it.
    if (m_options.openAddCharacter)
        m_platform.scheduler.afterGuarded(this, 1.0, [this] { showAddCharacter(); });
    return true;
}

void AppController::setUpHooks() {
    const QPointer<AppController> self(this);
    m_perception->onNudge = [self](const Nudge& nudge) {
        if (self)
            self->nudgeArrived(nudge.text, nudge.utterance);
    };
    m_rituals->onMessage = [self](const QString& message) {
        if (self)
            self->ritualMessageArrived(message);
    };
}

void AppController::setupPetPanel() {
    m_petPanel = m_panelFactory(*this);
    positionPet(QSizeF(PetWindow::width, PetWindow::height));
    m_petPanel->show();
    if (m_platform.settings.boolValue(clickThroughKey))
        m_petPanel->setClickThrough(true);
    setUpMovement();
    connect(&m_platform.fullscreen, &FullscreenWatch::changed, this,
            &AppController::fullscreenChanged);
    fullscreenChanged();
    connect(&m_platform.screens, &Screens::screensChanged, this, &AppController::screensChanged);
}

void AppController::setUpMovement() {
    m_roamer = std::make_unique<Roamer>(
        *m_petPanel, *m_state, m_platform.scheduler, m_platform.random, m_platform.idle,
        m_platform.screens, m_platform.pointer, m_platform.settings, m_options.fastRoaming);
    // Calm until the user switches roaming on.
    m_roamer->setCalmMode(!m_platform.settings.boolValue(roamKey));
    m_roamer->scheduleNextMove();

    m_reactor = std::make_unique<CursorReactor>(
        *m_petPanel, *m_state,
        [this] {
            return !m_dragging && (!m_roamer || !m_roamer->gliding()) && !m_state->isHidden() &&
                   !m_outOfTheWay;
        },
        m_platform.scheduler, m_platform.pointer, m_platform.screens);
    m_reactor->setOnActiveMove(
        [this] { m_roamer->setLastCursorReaction(m_platform.scheduler.now()); });
    // The cling never survives a relaunch.
    const auto stored =
        CursorModes::fromRawValue(m_platform.settings.value(cursorModeKey).toString());
    m_state->setCursorMode(stored && *stored != CursorMode::chipkoo ? *stored
                                                                    : CursorMode::neutral);
    m_reactor->start();
    m_modeObserver = connect(m_state.get(), &PetState::cursorModeChanged, this, [this] {
        m_platform.settings.setValue(cursorModeKey, CursorModes::rawValue(m_state->cursorMode()));
        cursorModeChanged();
    });
    cursorModeChanged();
}

void AppController::cursorModeChanged() {
    // No roaming while the pet clings to the pointer, nor while it keeps out of the way.
    if (m_state->cursorMode() == CursorMode::chipkoo || m_outOfTheWay)
        m_roamer->setCalmMode(true);
    else
        m_roamer->setCalmMode(!m_platform.settings.boolValue(roamKey));
}

void AppController::positionPet(QSizeF size) {
    const QVariant saved = m_platform.settings.value(Roamer::posKey);
    if (saved.isValid()) {
        const QPointF point = PointString::toPoint(saved.toString());
        if (visibleSomewhere(point, size)) {
            setOrigin(point);
            return;
        }
    }
    const auto main = m_platform.screens.primaryScreen();
    if (!main)
        return;
    setOrigin(topRightCorner(main->availableGeometry, size));
}

QPointF AppController::topRightCorner(const QRectF& availableGeometry, QSizeF size) const {
    // 20 logical pixels in from the right, 8 down from the top of the visible area.
    return {availableGeometry.x() + availableGeometry.width() - size.width() - 20,
            availableGeometry.y() + availableGeometry.height() - size.height() - 8};
}

bool AppController::visibleSomewhere(QPointF origin, QSizeF size) const {
    return ScreenGeometry::centerOnScreen(QRectF(origin, size), m_platform.screens);
}

void AppController::screensChanged() {
    const QRectF frame = m_petPanel->geometry();
    if (visibleSomewhere(frame.topLeft(), frame.size()))
        return;
    const auto main = m_platform.screens.primaryScreen();
    if (!main)
        return;
    setOrigin(topRightCorner(main->availableGeometry, frame.size()));
}

void AppController::dragPet(QSizeF) {
    // Follows the pointer itself, so the grab point stays under it whatever the view reports.
    const QPointF pointer = m_platform.pointer.location();
    if (!m_dragging) {
        m_dragging = true;
        m_roamer->setDragging(true);
        m_roamer->cancelGlide();
        const QPointF origin = m_petPanel->geometry().topLeft();
        m_grabOffset = QSizeF(pointer.x() - origin.x(), pointer.y() - origin.y());
    }
    setOrigin(QPointF(pointer.x() - m_grabOffset.width(), pointer.y() - m_grabOffset.height()));
}

void AppController::endDragPet() {
    m_dragging = false;
    m_roamer->setDragging(false);
    m_roamer->rememberOrigin();
    m_reactor->ensureRunning();
}

void AppController::toggleHidden() {
    m_state->setHidden(!m_state->isHidden());
    TAMSEL_TRACE() << "PetState.isHidden = " << (m_state->isHidden() ? "true" : "false");
    if (m_state->isHidden()) {
        m_petPanel->hide();
    } else if (!m_outOfTheWay) {
        m_petPanel->show();
        m_reactor->ensureRunning();
    }
}

void AppController::setClickThrough(bool on) {
    m_platform.settings.setValue(clickThroughKey, on);
    m_petPanel->setClickThrough(on);
    TAMSEL_TRACE() << "PetPanel.clickThrough = " << (on ? "true" : "false");
}

void AppController::fullscreenChanged() {
    const auto covering = m_platform.fullscreen.activeFullscreenFrame();
    const bool outOfTheWay = covering && m_platform.settings.boolValue(hideInFullscreenKey, true) &&
                             covering->contains(m_petPanel->geometry().center());
    if (outOfTheWay == m_outOfTheWay)
        return;
    m_outOfTheWay = outOfTheWay;
    TAMSEL_TRACE() << "PetPanel.outOfTheWay = " << outOfTheWay;
    cursorModeChanged();
    if (m_state->isHidden())
        return;
    if (outOfTheWay) {
        m_petPanel->hide();
    } else {
        m_petPanel->show();
        m_reactor->ensureRunning();
    }
}

void AppController::setOrigin(QPointF origin) {
    m_petPanel->move(origin);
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
    state.perceptionEnabled = m_perception->enabled();
    state.petHidden = m_state->isHidden();
    state.launchAtLogin = m_shell.launchAtLogin.isEnabled();
    state.clickThrough = m_platform.settings.boolValue(clickThroughKey);
    TrayMenu::Actions actions;
    actions.openNibbet = [self = QPointer(this)] {
        if (self)
            self->showNibbetPanel(std::nullopt);
    };
    actions.sayHi = weakly(&AppController::menuRitualNow);
    actions.toggleHidden = weakly(&AppController::toggleHidden);
    actions.toggleLaunchAtLogin = weakly(&AppController::toggleLaunchAtLogin);
    actions.toggleClickThrough = [self = QPointer(this)] {
        if (self)
            self->setClickThrough(!self->m_platform.settings.boolValue(self->clickThroughKey));
    };
    actions.checkForUpdates = weakly(&AppController::menuCheckUpdates);
    actions.reset = weakly(&AppController::menuReset);
    actions.quit = weakly(&AppController::menuQuit);
    TrayMenu::fill(menu, state, actions);
}

QMenu* AppController::petControlMenu() {
    PetControlMenu::State state;
    state.petHidden = m_state->isHidden();
    state.keepRoaming = m_platform.settings.boolValue(roamKey);
    state.cursorMode = m_state->cursorMode();
    for (const QString& id : m_characters.availableIds()) {
        const auto package = m_characters.codexPackage(id);
        state.characters.append(
            {id, PetControlMenu::characterTitle(
                     id, package ? std::optional(package->manifest.displayName) : std::nullopt)});
    }
    state.currentCharacterId = m_characters.currentId();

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
        m_state->enterChipkoo();
        return;
    }
    m_state->setCursorMode(mode.value_or(CursorMode::neutral));
}

void AppController::menuPickCharacter(const QVariant& item) {
    if (item.typeId() != QMetaType::QString)
        return;
    m_characters.setCurrent(item.toString());
}

void AppController::menuRitualNow() {
    TAMSEL_TRACE() << "Rituals.fireNow";
    m_rituals->fireNow();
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
    // Character folders and other files stay; the diary and every setting go.
    m_memory.clear();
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

std::unique_ptr<LLMAssistantRuntime> AppController::makePlanner() const {
    return std::make_unique<LLMAssistantRuntime>(m_platform.scheduler, m_backend,
                                                 LLMAssistantRuntime::memoryDigest(m_memory));
}

void AppController::showNibbetPanel(const std::optional<QString>& prefill) {
    // A request needs a fresh conversation; without one the open panel is only raised.
    if (prefill)
        m_windows->discard(AppWindows::Slot::nibbet);
    m_windows->show(AppWindows::Slot::nibbet, [this, &prefill](std::function<void()> close) {
        const NibbetPanelView::Services services{
            *m_perception,
            *m_rituals,
            m_memory,
            m_runner,
            m_identity,
            m_platform.scheduler,
            m_platform.workspace,
            [this]() -> std::shared_ptr<AssistantPlanning> { return makePlanner(); }};
        return new NibbetPanelView(prefill, services, std::move(close));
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
            const bool same = id == self->m_characters.currentId();
            self->m_characters.setCurrent(id);
            if (same)
                self->m_state->refreshCharacter();
            close();
        };
        return m_addCharacterFactory(done, close);
    });
}

AddCharacterView* AppController::addCharWindow() const {
    return qobject_cast<AddCharacterView*>(m_windows->window(AppWindows::Slot::addCharacter));
}

void AppController::nudgeArrived(const QString& text, const std::optional<QString>& utterance) {
    m_state->showBubble(text, nudgeSeconds);
    if (utterance)
        showNibbetPanel(utterance);
}

void AppController::ritualMessageArrived(const QString& text) {
    m_state->showBubble(text, checkInSeconds);
}

void AppController::perform(const AppCommand& command) {
    switch (command.verb) {
    case AppCommand::Verb::panel:
        showNibbetPanel(command.text);
        break;
    case AppCommand::Verb::addCharacter:
        showAddCharacter();
        break;
    case AppCommand::Verb::sayHi:
        menuRitualNow();
        break;
    case AppCommand::Verb::hide:
        if (!m_state->isHidden())
            toggleHidden();
        break;
    case AppCommand::Verb::quit:
        menuQuit();
        break;
    case AppCommand::Verb::show:
    case AppCommand::Verb::none:
    case AppCommand::Verb::help:
        if (m_state->isHidden())
            toggleHidden();
        // Back under the pointer too: a pet that lets clicks through cannot be clicked.
        if (m_platform.settings.boolValue(clickThroughKey))
            setClickThrough(false);
        break;
    }
}
