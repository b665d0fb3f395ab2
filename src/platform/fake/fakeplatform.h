// SPDX-License-Identifier: MIT
#pragma once

#include "platform/browsertabs.h"
#include "platform/fake/manualscheduler.h"
#include "platform/fake/memorysettings.h"
#include "platform/fake/scriptedrandom.h"
#include "platform/idleclock.h"
#include "platform/petwindow.h"
#include "platform/platform.h"
#include "platform/pointer.h"
#include "platform/screens.h"
#include "platform/workspace.h"

#include <QHash>

class FakeWorkspace : public Workspace {
public:
    std::optional<RunningApplication> frontmostApplication() override { return front; }
    // Brings `app` to the front and posts the activation notification.
    void activate(const RunningApplication& app) {
        front = app;
        Q_EMIT didActivateApplication(app);
    }
    std::optional<RunningApplication> front;
};

class FakeIdleClock : public IdleClock {
public:
    double secondsSinceLastInput() override { return idleSeconds; }
    double idleSeconds = 0;
};

class FakeScreens : public Screens {
public:
    QList<ScreenInfo> screens() const override { return list; }
    std::optional<ScreenInfo> mainScreen() const override {
        if (list.isEmpty())
            return std::nullopt;
        return list.first();
    }
    // Replaces the screens (the first is the main one) and posts the change.
    void set(const QList<ScreenInfo>& screens) {
        list = screens;
        Q_EMIT screenParametersChanged();
    }
    QList<ScreenInfo> list;
};

class FakePointer : public Pointer {
public:
    QPointF location() const override { return where; }
    void setMonitoring(bool on) override { monitoring = on; }
    void setReportInterval(double seconds) override { reportInterval = seconds; }
    // Moves the pointer; reports it when monitoring is on.
    void moveTo(QPointF point) {
        where = point;
        if (monitoring)
            Q_EMIT moved(point);
    }
    QPointF where;
    bool monitoring = false;
    double reportInterval = 0;
};

class FakeBrowserTabs : public BrowserTabs {
public:
    std::optional<QString> frontTabAddress(const QString& browserId) override {
        ++lookups;
        lastBrowserId = browserId;
        return addresses.contains(browserId) ? std::optional(addresses.value(browserId))
                                             : std::nullopt;
    }
    QHash<QString, QString> addresses;
    int lookups = 0;
    QString lastBrowserId;
};

class FakePetWindow : public PetWindow {
public:
    QRectF frame() const override { return rect; }
    void setFrameOrigin(QPointF origin) override {
        rect.moveTopLeft(origin); // QRectF's "top-left" is its minimum corner: the y-up origin
        ++moves;
    }
    void orderFrontRegardless() override { visible = true; }
    void orderOut() override { visible = false; }
    bool isVisible() const override { return visible; }
    QRectF rect{0, 0, 130, 92};
    bool visible = false;
    int moves = 0;
};

// All fakes together.
class FakePlatform {
public:
    FakePlatform() {
        screens.list = {
            ScreenInfo{QStringLiteral("main"), QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875)}};
    }
    Platform platform() {
        return Platform{scheduler, random,  settings, workspace,
                        idle,      screens, pointer,  browserTabs};
    }

    ManualScheduler scheduler;
    ScriptedRandom random;
    MemorySettings settings;
    FakeWorkspace workspace;
    FakeIdleClock idle;
    FakeScreens screens;
    FakePointer pointer;
    FakeBrowserTabs browserTabs;
};
