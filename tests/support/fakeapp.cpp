// SPDX-License-Identifier: MIT
#include "fakeapp.h"

#include "assistant/llmassistantruntime.h"

#include <QPointer>

ShellServices FakeApp::shellServices() {
    return ShellServices{launchAtLogin, alerts, updater, lifecycle,
                         [this] { return trayAvailable; }};
}

void FakeApp::allowAddCharacter() {
    addCharacter = [this](AddCharacterView::DoneCallback onDone,
                          AddCharacterView::CloseCallback onClose) {
        addCharacterDones << onDone;
        addCharacterCloses << onClose;
        auto gen = std::make_unique<CharacterGenerator>(characters, client, [](const QString&) {});
        return new AddCharacterView(std::move(gen), chooser, fake.scheduler, std::move(onDone),
                                    std::move(onClose));
    };
}

AppController::Parts FakeApp::parts() {
    if (!state) {
        identity = std::make_unique<LocalIdentity>(fake.settings);
        perception = std::make_unique<ScreenPerception>(
            fake.scheduler, fake.settings, fake.workspace, fake.screenCapture, fake.windowStack,
            fake.browserTabs, client, memory);
        rituals = std::make_unique<Rituals>(fake.scheduler, fake.settings, client, memory);
        state = std::make_unique<PetState>(characters.currentId(), true, fake.scheduler,
                                           fake.random, characters, sprites);
        sampler = std::make_unique<MoodSampler>(
            *state, fake.scheduler, fake.workspace, fake.idle, fake.browserTabs,
            options.fastNap ? MoodSampler::quickNapAfter : MoodSampler::napAfter);
    }
    return {characters,
            memory,
            runner,
            *identity,
            *perception,
            *rituals,
            *state,
            *sampler,
            [this]() -> std::shared_ptr<AssistantPlanning> {
                return std::make_unique<LLMAssistantRuntime>(
                    fake.scheduler, client, LLMAssistantRuntime::memoryDigest(memory));
            }};
}

PetStage FakeApp::makePetStage(AppController& controller) {
    window = std::make_unique<FakePetWindow>();
    roamer =
        std::make_unique<Roamer>(*window, *state, fake.scheduler, fake.random, fake.idle,
                                 fake.screens, fake.pointer, fake.settings, options.fastRoaming);
    QPointer<AppController> alive(&controller);
    reactor = std::make_unique<CursorReactor>(
        *window, *state, [alive] { return alive && alive->pointerReactionsAllowed(); },
        fake.scheduler, fake.pointer, fake.screens);
    placement = std::make_unique<PetPlacement>(*window, *roamer, *reactor, fake.screens,
                                               fake.pointer, fake.settings);
    return {*window, *roamer, *reactor, *placement};
}

AppController& FakeApp::make() {
    controller = std::make_unique<AppController>(
        fake.platform(), parts(), options, shellServices(),
        [this](AppController& c) { return makePetStage(c); }, addCharacter,
        dir.filePath(QStringLiteral("lock")));
    commands = std::make_unique<AppCommandHandler>(*controller);
    return *controller;
}
