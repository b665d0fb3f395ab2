// SPDX-License-Identifier: MIT
#include "fakeapp.h"

AppDelegate& FakeApp::make() {
    delegate = std::make_unique<AppDelegate>(
        fake.platform(), characters, sprites, memory, backend, runner, options,
        [this](AppDelegate&) {
            auto w = std::make_unique<FakePetWindow>();
            window = w.get();
            return w;
        },
        addCharacter, dir.filePath(QStringLiteral("lock")));
    return *delegate;
}
