// SPDX-License-Identifier: MIT
#include "fakeapp.h"

AppDelegate& FakeApp::make() {
    delegate = std::make_unique<AppDelegate>(
        fake.platform(), characters, memory, backend,
        [this](AppDelegate&) {
            auto w = std::make_unique<FakePetWindow>();
            window = w.get();
            return w;
        },
        dir.filePath(QStringLiteral("lock")));
    return *delegate;
}
