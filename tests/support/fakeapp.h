// SPDX-License-Identifier: MIT
#pragma once

#include "app/appdelegate.h"
#include "backend/backendsettings.h"
#include "characters/characters.h"
#include "memory/memorystore.h"
#include "platform/fake/fakeplatform.h"

#include <QTemporaryDir>

#include <memory>

// The controller over the fake platform, with a fake panel window and a private lock file.
struct FakeApp {
    FakeApp() { fake.install(); }
    // Builds the controller (not yet launched).
    AppDelegate& make();

    FakePlatform fake;
    Characters characters{&fake.settings};
    QTemporaryDir dir;
    MemoryStore memory{dir.path(), fake.scheduler};
    BackendSettings backend; // none configured unless a test points it somewhere
    FakePetWindow* window = nullptr;
    std::unique_ptr<AppDelegate> delegate;
};
