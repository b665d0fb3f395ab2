// SPDX-License-Identifier: MIT
#pragma once

#include "app/alerts.h"
#include "app/appdelegate.h"
#include "app/updatechecker.h"
#include "characters/characters.h"
#include "memory/memorystore.h"
#include "pet/sprites.h"
#include "platform/fake/fakeplatform.h"
#include "platform/launchatlogin.h"
#include "platform/lifecycle.h"

#include <QNetworkAccessManager>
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
// the tests' own composition of the app. The two windows hold a plain widget; each records
// how it was built.
struct FakeApp {
    // Builds the controller (not yet launched).
    AppDelegate& make();
    ShellServices shellServices();

    FakePlatform fake;
    Characters characters{fake.settings};
    Sprites sprites{characters, fake.scheduler};
    AppOptions options;
    QTemporaryDir dir;
    FakePetWindow* window = nullptr;
    MemoryStore memory{dir.filePath(QStringLiteral("data")), fake.scheduler};
    FakeLaunchAtLogin launchAtLogin;
    ScriptedAlerts alerts;
    QNetworkAccessManager network;
    UpdateChecker updater{fake.settings, network, fake.scheduler, QVersionNumber(0, 1, 0)};
    FakeLifecycle lifecycle;
    QList<std::optional<QString>> nibbetPrefills;         // one per panel built
    std::function<void(const QString&)> addCharacterDone; // the newest window's
    std::function<void()> addCharacterClose;
    std::function<void()> nibbetClose;
    int rituals = 0;
    bool perceptionEnabled = false;
    bool trayAvailable = true;
    std::unique_ptr<AppDelegate> delegate;
};
