// SPDX-License-Identifier: MIT
#include "app/compositionroot.h"

#include "app/petpanel.h"
#include "app/petplacement.h"
#include "app/settingswindow.h"
#include "assistant/localactionrunner.h"
#include "assistant/localidentity.h"
#include "backend/backendclient.h"
#include "memory/memorystore.h"
#include "memory/rituals.h"
#include "memory/screenperception.h"
#include "movement/cursorreactor.h"
#include "movement/roamer.h"
#include "pet/catview.h"
#include "pet/moodsampler.h"
#include "pet/petstate.h"
#include "platform/linux/systemlocalpermissionchecker.h"
#include "platform/linux/workspaceactionexecutor.h"
#include "platform/qsettingsstore.h"
#include "platform/standardfolders.h"
#include "platform/trace.h"
#include "platform/x11/x11compositor.h"
#include "platform/x11/x11petwindow.h"

#include <QPointer>
#include <QProcessEnvironment>

CompositionRoot::CompositionRoot(AppOptions options)
    : m_platform(m_x11.platform())
    , m_options(options)
    , m_backendSettings(BackendSettings::load(QProcessEnvironment::systemEnvironment(),
                                              QSettingsStore(BackendSettings::defaultFile())))
    , m_backendClient(m_backendSettings, m_platform.scheduler)
    , m_backendStore(
          m_backendSettings,
          [this]() -> SecretStore& {
              if (!m_keyring)
                  m_keyring = std::make_unique<KeychainSecretStore>();
              return *m_keyring;
          },
          QProcessEnvironment::systemEnvironment())
    , m_backendStatus(m_backendSettings, m_backendClient)
    , m_characters(m_platform.settings)
    , m_sprites(m_characters, m_platform.scheduler) {
    // Where the built-in characters come from: beside an installed binary, or the build tree.
    TAMSEL_TRACE() << "Resources.dir = " << StandardFolders::resourcesDir();
    // The key and the secret come from the keyring when the first request needs them.
    m_backendStore.load();
}

CompositionRoot::~CompositionRoot() = default;

MemoryStore& CompositionRoot::memoryStore() {
    if (!m_memoryStore)
        m_memoryStore = std::make_unique<MemoryStore>(QString(), m_platform.scheduler);
    return *m_memoryStore;
}

LocalActionRunner& CompositionRoot::localActionRunner() {
    if (!m_localActionRunner) {
        m_permissions = std::make_unique<SystemLocalPermissionChecker>();
        m_executor = std::make_unique<WorkspaceActionExecutor>();
        m_localActionRunner =
            std::make_unique<LocalActionRunner>(*m_permissions, *m_executor, m_platform.scheduler);
    }
    return *m_localActionRunner;
}

AppController::Parts CompositionRoot::appParts() {
    if (!m_state) {
        m_identity = std::make_unique<LocalIdentity>(m_platform.settings);
        m_perception = std::make_unique<ScreenPerception>(
            m_platform.scheduler, m_platform.settings, m_platform.workspace,
            m_platform.screenCapture, m_platform.windowStack, m_platform.browserTabs,
            m_backendClient, memoryStore());
        m_rituals = std::make_unique<Rituals>(m_platform.scheduler, m_platform.settings,
                                              m_backendClient, memoryStore());
        m_state = std::make_unique<PetState>(m_characters.currentId(), true, m_platform.scheduler,
                                             m_platform.random, m_characters, m_sprites);
        m_sampler = std::make_unique<MoodSampler>(
            *m_state, m_platform.scheduler, m_platform.workspace, m_platform.idle,
            m_platform.browserTabs,
            m_options.fastNap ? MoodSampler::quickNapAfter : MoodSampler::napAfter);
    }
    return {m_characters,
            memoryStore(),
            localActionRunner(),
            *m_identity,
            *m_perception,
            *m_rituals,
            *m_state,
            *m_sampler,
            [this]() -> std::shared_ptr<AssistantPlanning> { return makePlanner(); }};
}

std::unique_ptr<LLMAssistantRuntime> CompositionRoot::makePlanner() {
    return std::make_unique<LLMAssistantRuntime>(m_platform.scheduler, m_backendClient,
                                                 LLMAssistantRuntime::memoryDigest(memoryStore()));
}

PetStage CompositionRoot::makePetStage(AppController& controller) {
    auto* panel = new PetPanel;
    auto* view = new CatView(*m_state, m_platform.scheduler, m_platform.random);
    QPointer<AppController> alive(&controller);
    view->onPat = [this] { m_state->pat(); };
    view->onDragChanged = [this](QSizeF translation) { m_placement->drag(translation); };
    view->onDragEnded = [this] { m_placement->endDrag(); };
    view->painter().stillImage = [this](const QString& characterId, Mood mood) {
        return m_sprites.image(characterId, Moods::rawValue(mood)).value_or(QImage());
    };
    // Pixel art stays crisp; animated packages are drawn smoothed.
    view->painter().smoothScaling = [this](const QString& characterId) {
        const auto source = m_characters.source(characterId);
        return source && source->kind == CharacterSource::Kind::codex;
    };
    view->compositorRunning = &X11Compositor::isRunning;
    panel->setContentView(view);
    panel->onMenu = [alive](QPoint globalPosition) {
        if (alive)
            alive->petRightClicked(globalPosition);
    };
    auto petWindow = std::make_unique<X11PetWindow>(panel, m_x11.unmanagedPanel());
    // The bubble's window stands beside the pet wherever the panel goes, glides included.
    view->windowFrame = [window = petWindow.get()] { return window->qtFrame(); };
    petWindow->onMoved = [view] { view->windowMoved(); };
    m_petPanel = std::move(petWindow);
    m_x11.watchPetSurface(panel);
    m_roamer = std::make_unique<Roamer>(
        *m_petPanel, *m_state, m_platform.scheduler, m_platform.random, m_platform.idle,
        m_platform.screens, m_platform.pointer, m_platform.settings, m_options.fastRoaming);
    m_reactor = std::make_unique<CursorReactor>(
        *m_petPanel, *m_state, [alive] { return alive && alive->pointerReactionsAllowed(); },
        m_platform.scheduler, m_platform.pointer, m_platform.screens);
    m_placement =
        std::make_unique<PetPlacement>(*m_petPanel, *m_roamer, *m_reactor, m_platform.screens,
                                       m_platform.pointer, m_platform.settings);
    auto whenShown = [panel = QPointer<PetPanel>(panel)](std::function<void()> then) {
        if (panel)
            QObject::connect(panel, &PetPanel::firstFrameShown, panel, std::move(then),
                             Qt::SingleShotConnection);
    };
    return {*m_petPanel, *m_roamer, *m_reactor, *m_placement, whenShown};
}

AddCharacterView* CompositionRoot::makeAddCharacterView(AddCharacterView::DoneCallback onDone,
                                                        AddCharacterView::CloseCallback onClose) {
    auto gen = std::make_unique<CharacterGenerator>(
        m_characters, m_backendClient,
        [this](const QString& characterId) { m_sprites.clear(characterId); });
    return new AddCharacterView(std::move(gen), m_imageFiles, m_platform.scheduler,
                                std::move(onDone), std::move(onClose));
}

QWidget* CompositionRoot::makeSettingsWindow(AppController& controller,
                                             std::function<void()> close) {
    return new SettingsWindow(
        {controller, m_backendStore, m_platform.settings, m_platform.scheduler}, std::move(close));
}
