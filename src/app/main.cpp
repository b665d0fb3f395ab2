// SPDX-License-Identifier: MIT
#include "app/appdelegate.h"
#include "app/petpanel.h"
#include "characters/characters.h"
#include "pet/catview.h"
#include "pet/sprites.h"
#include "platform/x11/x11compositor.h"
#include "platform/x11/x11petwindow.h"
#include "platform/x11/x11platform.h"

#include <QApplication>
#include <QPointer>

namespace {

// The pet panel with the pet view as its content, wired to the pet state and the controller.
std::unique_ptr<PetWindow> makePetPanel(AppDelegate& delegate, const Platform& platform) {
    auto* panel = new PetPanel;
    auto* view = new CatView(delegate.state(), *platform.scheduler, *platform.random);
    QPointer<PetState> state(&delegate.state());
    QPointer<AppDelegate> controller(&delegate);
    view->onPat = [state] {
        if (state)
            state->pat();
    };
    view->onDragChanged = [controller](QSizeF translation) {
        if (controller)
            controller->dragPet(translation);
    };
    view->onDragEnded = [controller] {
        if (controller)
            controller->endDragPet();
    };
    view->stillImage = [](const QString& characterId, Mood mood) {
        return Sprites::image(characterId, Moods::rawValue(mood)).value_or(QImage());
    };
    // Pixel art stays crisp; animated packages are drawn smoothed.
    view->smoothScaling = [](const QString& characterId) {
        const auto source = Characters::shared().source(characterId);
        return source && source->kind == CharacterSource::Kind::codex;
    };
    view->compositorRunning = &X11Compositor::isRunning;
    panel->setContentView(view);
    return std::make_unique<X11PetWindow>(panel);
}

} // namespace

int main(int argc, char** argv) {
    // A window that stays on top at a global position and a global pointer need X11; on a
    // Wayland session Qt runs through XWayland.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // Shared-memory window updates make every repaint wait on the X server once more; the
    // pet's window is small enough to send over the socket.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tamsel"));
    QApplication::setDesktopFileName(QStringLiteral("org.tamsel.Tamsel"));
    // Only the pet shows; closing an ordinary window must not end the run.
    QApplication::setQuitOnLastWindowClosed(false);

    X11Platform x11;
    const Platform platform = x11.platform();
    Platform::install(platform);

    AppDelegate delegate(platform, Characters::shared(),
                         [&platform](AppDelegate& d) { return makePetPanel(d, platform); });
    if (!delegate.applicationDidFinishLaunching())
        return 0;
    QApplication::exec();
    return 0;
}
