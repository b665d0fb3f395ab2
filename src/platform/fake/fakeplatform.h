// SPDX-License-Identifier: MIT
#pragma once

#include "platform/browsertabs.h"
#include "platform/fake/fakescreencapture.h"
#include "platform/fake/fakewindowstack.h"
#include "platform/fake/manualscheduler.h"
#include "platform/fake/memorysettings.h"
#include "platform/fake/scriptedrandom.h"
#include "platform/fullscreenwatch.h"
#include "platform/idleclock.h"
#include "platform/petwindow.h"
#include "platform/platform.h"
#include "platform/pointer.h"
#include "platform/screens.h"
#include "platform/workspace.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <coroutine>

class FakeWorkspace : public Workspace {
public:
    std::optional<RunningApplication> activeApplication() override { return front; }
    // Brings `app` to the front and posts the activation notification.
    void activate(const RunningApplication& app) {
        front = app;
        Q_EMIT activeApplicationChanged(app);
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
    std::optional<ScreenInfo> primaryScreen() const override {
        if (list.isEmpty())
            return std::nullopt;
        return list.first();
    }
    // Replaces the screens (the first is the main one) and posts the change.
    void set(const QList<ScreenInfo>& screens) {
        list = screens;
        Q_EMIT screensChanged();
    }
    QList<ScreenInfo> list;
};

class FakePointer : public Pointer {
public:
    QPointF location() const override { return where; }
    std::optional<QPointF> freshLocation() const override {
        return fresh ? std::optional(where) : std::nullopt;
    }
    void setMonitoring(bool on) override { monitoring = on; }
    void setReportInterval(double seconds) override { reportInterval = seconds; }
    void setSilenceChecks(bool on) override { silenceChecks = on; }
    // Moves the pointer; reports it when monitoring is on.
    void moveTo(QPointF point) {
        where = point;
        fresh = true;
        if (monitoring)
            Q_EMIT moved(point);
    }
    // The pointer goes out of sight; `where` stays as the stale last sighting.
    void lose() {
        fresh = false;
        if (monitoring)
            Q_EMIT lost();
    }
    QPointF where;
    bool fresh = true;
    bool monitoring = false;
    double reportInterval = 0;
    bool silenceChecks = false;
};

// Answers from `addresses` as they were when asked. While `holding`, a lookup waits until the
// test releases it, so a test can act while the browser is still being read.
class FakeBrowserTabs : public BrowserTabs {
public:
    QCoro::Task<std::optional<QString>> frontTabAddress(QString browserId) override {
        ++lookups;
        lastBrowserId = browserId;
        const auto address = addresses.contains(browserId)
                                 ? std::optional(addresses.value(browserId))
                                 : std::nullopt;
        if (!holding)
            co_return address;
        co_await Held{this};
        co_return address;
    }
    QCoro::Task<bool> isPrivateWindow(FrontWindow window) override {
        co_return privateTitles.contains(window.title);
    }
    // Lets the held lookup at `index` (0 = the oldest) finish; false when there is none.
    bool release(qsizetype index = 0) {
        if (index >= waiting.size())
            return false;
        waiting.takeAt(index).resume();
        return true;
    }
    QHash<QString, QString> addresses;
    QStringList privateTitles; // the titles of private browser windows
    int lookups = 0;
    QString lastBrowserId;
    bool holding = false;
    QList<std::coroutine_handle<>> waiting;

private:
    struct Held {
        FakeBrowserTabs* tabs;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> lookup) { tabs->waiting << lookup; }
        void await_resume() const noexcept {}
    };
};

class FakeFullscreenWatch : public FullscreenWatch {
public:
    std::optional<QRectF> activeFullscreenFrame() const override { return frame; }
    // Makes the active window fullscreen over `fullscreenFrame`, or not (none), and says so.
    void set(std::optional<QRectF> fullscreenFrame) {
        frame = fullscreenFrame;
        Q_EMIT changed();
    }
    std::optional<QRectF> frame;
};

class FakePetWindow : public PetWindow {
public:
    QRectF geometry() const override { return rect; }
    void move(QPointF origin) override {
        rect.moveTopLeft(origin); // QRectF's "top-left" is its minimum corner: the y-up origin
        ++moves;
    }
    void setFrame(const QRectF& frame) override { rect = frame; }
    void show() override { visible = true; }
    void hide() override { visible = false; }
    bool isVisible() const override { return visible; }
    bool setClickThrough(bool on) override {
        clickThrough = on && canClickThrough;
        return clickThrough == on;
    }
    QRectF rect{0, 0, PetWindow::width, PetWindow::height};
    bool canClickThrough = true;
    bool clickThrough = false;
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
        return Platform{scheduler, random,      settings,   workspace,     idle,       screens,
                        pointer,   browserTabs, fullscreen, screenCapture, windowStack};
    }

    ManualScheduler scheduler;
    ScriptedRandom random;
    MemorySettings settings;
    FakeWorkspace workspace;
    FakeIdleClock idle;
    FakeScreens screens;
    FakePointer pointer;
    FakeBrowserTabs browserTabs;
    FakeFullscreenWatch fullscreen;
    FakeScreenCapture screenCapture;
    FakeWindowStack windowStack;
};
