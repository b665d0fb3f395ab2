// SPDX-License-Identifier: MIT
#pragma once

#include "app/alerts.h"
#include "app/appcommandhandler.h"
#include "app/appcontroller.h"
#include "app/petplacement.h"
#include "app/updatechecker.h"
#include "assistant/localactionrunner.h"
#include "assistant/localidentity.h"
#include "backend/backendclient.h"
#include "backend/backendsettingsholder.h"
#include "characters/characters.h"
#include "fakelocalactions.h"
#include "memory/memorystore.h"
#include "memory/rituals.h"
#include "memory/screenperception.h"
#include "movement/cursorreactor.h"
#include "movement/roamer.h"
#include "pet/moodsampler.h"
#include "pet/petstate.h"
#include "pet/sprites.h"
#include "platform/fake/fakeimagefilechooser.h"
#include "platform/fake/fakeplatform.h"
#include "platform/launchatlogin.h"
#include "platform/lifecycle.h"

#include <QTemporaryDir>

#include <memory>

// Alerts answered from a script, in order; each run records what it showed.
struct ScriptedAlerts : Alerts {
    int run(const Alert& alert) override {
        shown << alert;
        return answers.isEmpty() ? -1 : answers.takeFirst();
    }
    void openLink(const QUrl& url) override { opened << url; }
    QList<int> answers;
    QList<Alert> shown;
    QList<QUrl> opened;
};

struct FakeLaunchAtLogin : LaunchAtLogin {
    bool isEnabled() const override { return enabled; }
    std::optional<QString> enable() override {
        if (!failure)
            enabled = true;
        return failure;
    }
    std::optional<QString> disable() override {
        if (!failure)
            enabled = false;
        return failure;
    }
    bool enabled = false;
    std::optional<QString> failure;
};

struct FakeLifecycle : Lifecycle {
    void terminate() override { ++terminated; }
    void relaunch() override {
        ++relaunched;
        terminate();
    }
    int terminated = 0;
    int relaunched = 0;
};

// The controller over the fake platform, with a fake panel window and a private lock file:
// the tests' own composition of the app.
struct FakeApp {
    // Builds the controller (not yet launched) and its command handler.
    AppController& make();
    // Makes the run's objects on first use, from the options and the backend set by then.
    AppController::Parts parts();
    // The pet's fake window and what moves it, as the controller's start asks for them.
    PetStage makePetStage(AppController& controller);
    ShellServices shellServices();
    // Lets the controller open real add-character windows, recording their callbacks.
    void allowAddCharacter();

    FakePlatform fake;
    Characters characters{fake.settings};
    Sprites sprites{characters, fake.scheduler};
    AppOptions options;
    QTemporaryDir dir;
    MemoryStore memory{dir.path(), fake.scheduler};
    BackendSettingsHolder backend; // none configured unless a test points it somewhere
    // The run's one client, as the composition root makes it, over the fake clock.
    BackendClient client{backend, fake.scheduler};
    FakePermissions permissions;
    FakeExecutor executor;
    LocalActionRunner runner{permissions, executor, fake.scheduler};
    AppController::AddCharacterFactory addCharacter; // none unless a test sets one
    FakeLaunchAtLogin launchAtLogin;
    ScriptedAlerts alerts;
    UpdateChecker updater{fake.settings, fake.scheduler, QVersionNumber(0, 1, 0)};
    FakeLifecycle lifecycle;
    bool trayAvailable = true;
    FakeImageFileChooser chooser;
    QList<AddCharacterView::DoneCallback> addCharacterDones; // the callbacks of each window
    QList<AddCharacterView::CloseCallback> addCharacterCloses;
    std::unique_ptr<LocalIdentity> identity;
    std::unique_ptr<ScreenPerception> perception;
    std::unique_ptr<Rituals> rituals;
    std::unique_ptr<PetState> state;
    std::unique_ptr<MoodSampler> sampler;
    std::unique_ptr<FakePetWindow> window;
    std::unique_ptr<Roamer> roamer;
    std::unique_ptr<CursorReactor> reactor;
    std::unique_ptr<PetPlacement> placement;
    std::unique_ptr<AppController> controller;
    std::unique_ptr<AppCommandHandler> commands;
};
