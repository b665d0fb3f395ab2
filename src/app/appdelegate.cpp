// SPDX-License-Identifier: MIT
#include "app/appdelegate.h"

#include "characters/characters.h"
#include "platform/fullscreenwatch.h"
#include "platform/pointer.h"
#include "platform/pointstring.h"
#include "platform/scheduler.h"
#include "platform/screens.h"
#include "platform/settingsstore.h"
#include "platform/trace.h"

#include <QScreen>

namespace {

// How long the pet says a nudge and a check-in.
constexpr double nudgeSeconds = 14;
constexpr double checkInSeconds = 16;

} // namespace

AppDelegate::AppDelegate(const Platform& platform, Characters& characters, Sprites& sprites,
                         MemoryStore& memory, const BackendSettings& backend,
                         LocalActionRunner& runner, AppOptions options, PanelFactory panelFactory,
                         AddCharacterFactory addCharacterFactory, QString instanceLockPath,
                         QObject* parent)
    : QObject(parent)
    , m_platform(platform)
    , m_characters(characters)
    , m_memory(memory)
    , m_backend(backend)
    , m_options(options)
    , m_panelFactory(std::move(panelFactory))
    , m_addCharacterFactory(std::move(addCharacterFactory))
    , m_instanceLock(std::move(instanceLockPath))
    , m_perception(std::make_unique<ScreenPerception>(platform.scheduler, platform.settings,
                                                      platform.workspace, platform.screenCapture,
                                                      backend, memory))
    , m_rituals(std::make_unique<Rituals>(platform.scheduler, platform.settings, backend, memory))
    , m_runner(runner)
    , m_identity(platform.settings)
    , m_state(std::make_unique<PetState>(
          characters.currentId(), true, platform.scheduler, platform.random, platform.workspace,
          platform.idle, platform.browserTabs, characters, sprites,
          options.fastNap ? PetState::quickNapAfter : PetState::napAfter)) {}

AppDelegate::~AppDelegate() = default;

bool AppDelegate::applicationDidFinishLaunching() {
    if (m_options.singleInstance && !m_instanceLock.tryAcquire())
        return false;
    setupPetPanel();
    m_state->start();
    connect(&m_characters, &Characters::quibCharacterChanged, m_state.get(),
            &PetState::refreshCharacter);
    setUpHooks();
    if (m_options.openAddCharacter)
        m_platform.scheduler.afterGuarded(this, 1.0, [this] { showAddCharacter(); });
    return true;
}

void AppDelegate::setUpHooks() {
    QPointer<AppDelegate> controller(this);
    m_perception->onNudge = [controller](const Nudge& nudge) {
        if (!controller)
            return;
        controller->m_state->showBubble(nudge.text, nudgeSeconds);
        if (nudge.utterance)
            controller->showNibbetPanel(nudge.utterance);
    };
    m_rituals->onMessage = [controller](const QString& message) {
        if (controller)
            controller->m_state->showBubble(message, checkInSeconds);
    };
}

std::unique_ptr<LLMAssistantRuntime> AppDelegate::makePlanner() const {
    return std::make_unique<LLMAssistantRuntime>(m_platform.scheduler, m_backend,
                                                 LLMAssistantRuntime::memoryDigest(m_memory));
}

void AppDelegate::showNibbetPanel(const std::optional<QString>& prefill) {
    // A request needs a fresh conversation; without one the open panel is only raised.
    if (prefill && m_nibbetWindow)
        closeNibbetPanel();
    if (!m_nibbetWindow) {
        const NibbetPanelView::Services services{
            *m_perception,
            *m_rituals,
            m_memory,
            m_runner,
            m_identity,
            m_platform.scheduler,
            m_platform.workspace,
            [this]() -> std::shared_ptr<AssistantPlanning> { return makePlanner(); }};
        const QPointer<AppDelegate> self(this);
        m_nibbetWindow = new NibbetPanelView(prefill, services, [self] {
            if (self)
                self->closeNibbetPanel();
        });
        // An ordinary window with a title and a close button, in the taskbar while open.
        m_nibbetWindow->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                       Qt::WindowCloseButtonHint);
        TAMSEL_TRACE() << "NibbetPanel.open";
        m_nibbetWindow->show();
        if (const QScreen* screen = m_nibbetWindow->screen())
            m_nibbetWindow->move(screen->availableGeometry().center() -
                                 m_nibbetWindow->rect().center());
    }
    m_nibbetWindow->show();
    m_nibbetWindow->raise();
    m_nibbetWindow->activateWindow();
}

void AppDelegate::closeNibbetPanel() {
    if (!m_nibbetWindow)
        return;
    NibbetPanelView* window = m_nibbetWindow;
    m_nibbetWindow = nullptr;
    window->hide();
    window->deleteLater();
    TAMSEL_TRACE() << "NibbetPanel.closed";
}

void AppDelegate::showAddCharacter() {
    if (!m_addCharWindow && m_addCharacterFactory) {
        // Each window's callbacks close that window only: a run that ends after its window
        // was cancelled must not close a newer one the user is filling in.
        const QPointer<AppDelegate> self(this);
        const auto window = std::make_shared<QPointer<AddCharacterView>>();
        m_addCharWindow = m_addCharacterFactory(
            [self, window](const QString& id) {
                if (self)
                    self->addCharacterDone(id, *window);
            },
            [self, window] {
                if (self)
                    self->closeAddCharacter(*window);
            });
        *window = m_addCharWindow;
        if (!m_addCharWindow)
            return;
        // An ordinary window with a title and a close button, gone once closed.
        m_addCharWindow->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                        Qt::WindowCloseButtonHint);
        m_addCharWindow->setAttribute(Qt::WA_DeleteOnClose);
        m_addCharWindow->show();
        if (const QScreen* screen = m_addCharWindow->screen())
            m_addCharWindow->move(screen->availableGeometry().center() -
                                  m_addCharWindow->rect().center());
    }
    if (!m_addCharWindow)
        return;
    m_addCharWindow->show();
    m_addCharWindow->raise();
    m_addCharWindow->activateWindow();
}
void AppDelegate::addCharacterDone(const QString& id, AddCharacterView* window) {
    // The registry announces only a change; a regenerated current character is reloaded here.
    const bool same = id == m_characters.currentId();
    m_characters.setCurrent(id);
    if (same)
        m_state->refreshCharacter();
    closeAddCharacter(window);
}
void AppDelegate::closeAddCharacter(AddCharacterView* window) {
    if (!window)
        return;
    window->close();
    if (m_addCharWindow == window)
        m_addCharWindow = nullptr;
}

void AppDelegate::setupPetPanel() {
    m_petPanel = m_panelFactory(*this);
    positionPet(QSizeF(130, 92));
    m_petPanel->orderFrontRegardless();
    if (flag(clickThroughKey, false))
        m_petPanel->setClickThrough(true);
    setUpMovement();
    connect(&m_platform.fullscreen, &FullscreenWatch::changed, this,
            &AppDelegate::fullscreenChanged);
    fullscreenChanged();
    connect(&m_platform.screens, &Screens::screenParametersChanged, this,
            &AppDelegate::screensChanged);
}

void AppDelegate::setUpMovement() {
    m_roamer = std::make_unique<Roamer>(
        *m_petPanel, *m_state, m_platform.scheduler, m_platform.random, m_platform.idle,
        m_platform.screens, m_platform.pointer, m_platform.settings, m_options.fastRoaming);
    // Calm until the user switches roaming on.
    m_roamer->setCalmMode(!m_platform.settings.value(roamKey).toBool());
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

void AppDelegate::cursorModeChanged() {
    // No roaming while the pet clings to the pointer, nor while it keeps out of the way.
    if (m_state->cursorMode() == CursorMode::chipkoo || m_outOfTheWay)
        m_roamer->setCalmMode(true);
    else
        m_roamer->setCalmMode(!m_platform.settings.value(roamKey).toBool());
}

void AppDelegate::positionPet(QSizeF size) {
    const QVariant saved = m_platform.settings.value(posKey);
    if (saved.isValid()) {
        const QPointF point = PointString::toPoint(saved.toString());
        if (visibleSomewhere(point, size)) {
            setOrigin(point);
            return;
        }
    }
    const auto main = m_platform.screens.mainScreen();
    if (!main)
        return;
    setOrigin(topRightCorner(main->visibleFrame, size));
}

QPointF AppDelegate::topRightCorner(const QRectF& visibleFrame, QSizeF size) const {
    // 20 points in from the right, 8 down from the top of the visible area.
    return {visibleFrame.x() + visibleFrame.width() - size.width() - 20,
            visibleFrame.y() + visibleFrame.height() - size.height() - 8};
}

bool AppDelegate::visibleSomewhere(QPointF origin, QSizeF size) const {
    const QPointF centre(origin.x() + size.width() / 2, origin.y() + size.height() / 2);
    for (const ScreenInfo& s : m_platform.screens.screens()) {
        const QRectF& f = s.visibleFrame;
        // Minimum edges inside, maximum edges outside.
        if (centre.x() >= f.x() && centre.x() < f.x() + f.width() && centre.y() >= f.y() &&
            centre.y() < f.y() + f.height())
            return true;
    }
    return false;
}

void AppDelegate::screensChanged() {
    const QRectF frame = m_petPanel->frame();
    if (visibleSomewhere(frame.topLeft(), frame.size()))
        return;
    const auto main = m_platform.screens.mainScreen();
    if (!main)
        return;
    setOrigin(topRightCorner(main->visibleFrame, frame.size()));
}

void AppDelegate::dragPet(QSizeF) {
    // Follows the pointer itself, so the grab point stays under it whatever the view reports.
    const QPointF pointer = m_platform.pointer.location();
    if (!m_dragging) {
        m_dragging = true;
        m_roamer->setDragging(true);
        m_roamer->cancelGlide();
        const QPointF origin = m_petPanel->frame().topLeft();
        m_grabOffset = QSizeF(pointer.x() - origin.x(), pointer.y() - origin.y());
    }
    setOrigin(QPointF(pointer.x() - m_grabOffset.width(), pointer.y() - m_grabOffset.height()));
}

void AppDelegate::endDragPet() {
    m_dragging = false;
    m_roamer->setDragging(false);
    const QString saved = PointString::fromPoint(m_petPanel->frame().topLeft());
    m_platform.settings.setValue(posKey, saved);
    TAMSEL_TRACE() << "PetPanel.origin = " << saved;
    m_reactor->ensureRunning();
}

void AppDelegate::toggleHidden() {
    m_state->setHidden(!m_state->isHidden());
    if (m_state->isHidden()) {
        m_petPanel->orderOut();
    } else if (!m_outOfTheWay) {
        m_petPanel->orderFrontRegardless();
        m_reactor->ensureRunning();
    }
}

bool AppDelegate::flag(const QString& key, bool fallback) const {
    const QVariant value = m_platform.settings.value(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // Only a clear yes or no counts: a missing or unreadable value keeps the default.
    const QString text = value.toString().trimmed().toLower();
    for (const char* yes : {"true", "1", "yes", "on"})
        if (text == QLatin1String(yes))
            return true;
    for (const char* no : {"false", "0", "no", "off"})
        if (text == QLatin1String(no))
            return false;
    return fallback;
}

void AppDelegate::setClickThrough(bool on) {
    m_platform.settings.setValue(clickThroughKey, on);
    m_petPanel->setClickThrough(on);
}

void AppDelegate::fullscreenChanged() {
    const auto covering = m_platform.fullscreen.activeFullscreenFrame();
    const bool outOfTheWay = covering && flag(hideInFullscreenKey, true) &&
                             covering->contains(m_petPanel->frame().center());
    if (outOfTheWay == m_outOfTheWay)
        return;
    m_outOfTheWay = outOfTheWay;
    TAMSEL_TRACE() << "PetPanel.outOfTheWay = " << outOfTheWay;
    cursorModeChanged();
    if (m_state->isHidden())
        return;
    if (outOfTheWay) {
        m_petPanel->orderOut();
    } else {
        m_petPanel->orderFrontRegardless();
        m_reactor->ensureRunning();
    }
}

void AppDelegate::setOrigin(QPointF origin) {
    m_petPanel->setFrameOrigin(origin);
}
