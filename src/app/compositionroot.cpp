// SPDX-License-Identifier: MIT
#include "app/compositionroot.h"

#include "app/appcontroller.h"
#include "app/petpanel.h"
#include "assistant/localactionrunner.h"
#include "backend/backendclient.h"
#include "memory/memorystore.h"
#include "pet/catview.h"
#include "platform/linux/systemlocalpermissionchecker.h"
#include "platform/linux/workspaceactionexecutor.h"
#include "platform/qsettingsstore.h"
#include "platform/standardfolders.h"
#include "platform/trace.h"
#include "platform/x11/x11compositor.h"
#include "platform/x11/x11petwindow.h"

#include <QMouseEvent>
#include <QPointer>
#include <QProcessEnvironment>

CompositionRoot::CompositionRoot()
    : m_platform(m_x11.platform())
    , m_backendSettings(BackendSettings::load(QProcessEnvironment::systemEnvironment(),
                                              QSettingsStore(BackendSettings::defaultFile())))
    , m_characters(m_platform.settings)
    , m_sprites(m_characters, m_platform.scheduler) {
    // Where the built-in characters come from: beside an installed binary, or the build tree.
    TAMSEL_TRACE() << "Resources.dir = " << StandardFolders::resourcesDir();
}

CompositionRoot::~CompositionRoot() = default;

MemoryStore& CompositionRoot::memoryStore() {
    if (!m_memoryStore)
        m_memoryStore = std::make_unique<MemoryStore>(QString(), m_platform.scheduler);
    return *m_memoryStore;
}

BackendClient& CompositionRoot::backendClient() {
    if (!m_backendClient)
        m_backendClient = BackendClient::makeSharedClient(m_backendSettings, m_platform.scheduler);
    return *m_backendClient;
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

std::unique_ptr<PetWindow> CompositionRoot::makePetPanel(AppController& controller) {
    auto* panel = new PetPanel;
    auto* view = new CatView(controller.state(), m_platform.scheduler, m_platform.random);
    QPointer<PetState> state(&controller.state());
    QPointer<AppController> alive(&controller);
    view->onPat = [state] {
        if (state)
            state->pat();
    };
    view->onDragChanged = [alive](QSizeF translation) {
        if (alive)
            alive->dragPet(translation);
    };
    view->onDragEnded = [alive] {
        if (alive)
            alive->endDragPet();
    };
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
    panel->onRightClick = [alive](QMouseEvent* event) {
        if (alive)
            alive->petRightClicked(event->globalPosition().toPoint());
    };
    auto window = std::make_unique<X11PetWindow>(panel, m_x11.unmanagedPanel());
    m_x11.watchPetSurface(panel);
    return window;
}

AddCharacterView* CompositionRoot::makeAddCharacterView(AddCharacterView::DoneCallback onDone,
                                                        AddCharacterView::CloseCallback onClose) {
    auto gen = std::make_unique<CharacterGenerator>(
        m_characters, m_backendSettings, backendClient(),
        [this](const QString& characterId) { m_sprites.clear(characterId); });
    return new AddCharacterView(std::move(gen), m_imageFiles, m_platform.scheduler,
                                std::move(onDone), std::move(onClose));
}
