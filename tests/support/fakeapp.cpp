// SPDX-License-Identifier: MIT
#include "fakeapp.h"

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

AppController& FakeApp::make() {
    controller = std::make_unique<AppController>(
        fake.platform(), characters, sprites, memory, client, runner, options, shellServices(),
        [this](AppController&) {
            auto w = std::make_unique<FakePetWindow>();
            window = w.get();
            return w;
        },
        addCharacter, dir.filePath(QStringLiteral("lock")));
    return *controller;
}
