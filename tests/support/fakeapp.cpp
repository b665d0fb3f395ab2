// SPDX-License-Identifier: MIT
#include "fakeapp.h"

namespace {

QWidget* content() {
    auto* widget = new QWidget;
    widget->setFixedSize(240, 120);
    return widget;
}

} // namespace

ShellServices FakeApp::shellServices() {
    return ShellServices{
        memory,
        launchAtLogin,
        alerts,
        updater,
        lifecycle,
        [this](const std::optional<QString>& prefill, std::function<void()> close) {
            nibbetPrefills << prefill;
            nibbetClose = std::move(close);
            return content();
        },
        [this](std::function<void(const QString&)> done, std::function<void()> close) {
            addCharacterDone = std::move(done);
            addCharacterClose = std::move(close);
            return content();
        },
        [this] { ++rituals; },
        [this] { return perceptionEnabled; },
        [this] { return trayAvailable; },
    };
}

AppDelegate& FakeApp::make() {
    delegate = std::make_unique<AppDelegate>(
        fake.platform(), characters, sprites, options, shellServices(),
        [this](AppDelegate&) {
            auto w = std::make_unique<FakePetWindow>();
            window = w.get();
            return w;
        },
        dir.filePath(QStringLiteral("lock")));
    return *delegate;
}
