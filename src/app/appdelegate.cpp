// SPDX-License-Identifier: MIT
#include "app/appdelegate.h"

#include "characters/characters.h"
#include "platform/pointer.h"
#include "platform/pointstring.h"
#include "platform/scheduler.h"
#include "platform/screens.h"
#include "platform/settingsstore.h"
#include "platform/trace.h"

namespace {

// How long the pet says a nudge and a check-in.
constexpr double nudgeSeconds = 14;
constexpr double checkInSeconds = 16;

} // namespace

AppDelegate::AppDelegate(const Platform& platform, Characters& characters, Sprites& sprites,
                         MemoryStore& memory, const BackendSettings& backend, AppOptions options,
                         PanelFactory panelFactory, QString instanceLockPath, QObject* parent)
    : QObject(parent)
    , m_platform(platform)
    , m_characters(characters)
    , m_memory(memory)
    , m_backend(backend)
    , m_options(options)
    , m_panelFactory(std::move(panelFactory))
    , m_instanceLock(std::move(instanceLockPath))
    , m_perception(std::make_unique<ScreenPerception>(platform.scheduler, platform.settings,
                                                      platform.workspace, platform.screenCapture,
                                                      backend, memory))
    , m_rituals(std::make_unique<Rituals>(platform.scheduler, platform.settings, backend, memory))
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
    return true;
}

void AppDelegate::setUpHooks() {
    QPointer<AppDelegate> controller(this);
    m_perception->onNudge = [controller](const Nudge& nudge) {
        if (controller)
            controller->m_state->showBubble(nudge.text, nudgeSeconds);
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

void AppDelegate::setupPetPanel() {
    m_petPanel = m_panelFactory(*this);
    positionPet(QSizeF(130, 92));
    m_petPanel->orderFrontRegardless();
    setUpMovement();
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
            return !m_dragging && (!m_roamer || !m_roamer->gliding()) && !m_state->isHidden();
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
    // No roaming while the pet clings to the pointer.
    if (m_state->cursorMode() == CursorMode::chipkoo)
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
    } else {
        m_petPanel->orderFrontRegardless();
        m_reactor->ensureRunning();
    }
}

void AppDelegate::setOrigin(QPointF origin) {
    m_petPanel->setFrameOrigin(origin);
}
