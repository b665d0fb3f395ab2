// SPDX-License-Identifier: MIT
#pragma once

#include "app/appdelegate.h"
#include "characters/characters.h"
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
    FakePetWindow* window = nullptr;
    AppDelegate::AddCharacterFactory addCharacter; // none unless a test sets one
    bool openAddCharacter = false;
    std::unique_ptr<AppDelegate> delegate;
};
