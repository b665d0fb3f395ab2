// SPDX-License-Identifier: MIT
#pragma once

#include "app/appdelegate.h"
#include "assistant/localactionrunner.h"
#include "backend/backendsettings.h"
#include "characters/characters.h"
#include "fakelocalactions.h"
#include "memory/memorystore.h"
#include "pet/sprites.h"
#include "platform/fake/fakeplatform.h"

#include <QTemporaryDir>

#include <memory>

// The controller over the fake platform, with a fake panel window and a private lock file:
// the tests' own composition of the app.
struct FakeApp {
    // Builds the controller (not yet launched).
    AppDelegate& make();

    FakePlatform fake;
    Characters characters{fake.settings};
    Sprites sprites{characters, fake.scheduler};
    AppOptions options;
    QTemporaryDir dir;
    MemoryStore memory{dir.path(), fake.scheduler};
    BackendSettings backend; // none configured unless a test points it somewhere
    FakePermissions permissions;
    FakeExecutor executor;
    LocalActionRunner runner{permissions, executor, fake.scheduler};
    FakePetWindow* window = nullptr;
    AppDelegate::AddCharacterFactory addCharacter; // none unless a test sets one
    std::unique_ptr<AppDelegate> delegate;
};
