// SPDX-License-Identifier: MIT
#include "app/appdelegate.h"
#include "app/messageboxalerts.h"
#include "app/petpanel.h"
#include "app/updatechecker.h"
#include "characters/characters.h"
#include "memory/memorystore.h"
#include "pet/catview.h"
#include "pet/sprites.h"
#include "platform/appcommand.h"
#include "platform/linux/dbuscommandclient.h"
#include "platform/linux/dbuscommandservice.h"
#include "platform/linux/processlifecycle.h"
#include "platform/linux/xdgautostart.h"
#include "platform/x11/x11compositor.h"
#include "platform/x11/x11petwindow.h"
#include "platform/x11/x11platform.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QPointer>

#include <cstdio>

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
    panel->onRightClick = [controller](QMouseEvent* event) {
        if (controller)
            controller->petRightClicked(event->globalPosition().toPoint());
    };
    return std::make_unique<X11PetWindow>(panel);
}

// Stands in a window until its own view is built in.
QWidget* placeholderView(const QString& text) {
    auto* label = new QLabel(text);
    label->setContentsMargins(24, 24, 24, 24);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Sends `command` to the copy that runs, and answers the exit code.
int sendToRunningCopy(const AppCommand& command) {
    DBusCommandClient client(QDBusConnection::sessionBus());
    int code = 1;
    QObject::connect(&client, &DBusCommandClient::finished,
                     [&code](bool delivered, const QString& error) {
                         if (!delivered)
                             std::fprintf(stderr, "tamsel: %s\n", qPrintable(error));
                         code = delivered ? 0 : 1;
                         QCoreApplication::quit();
                     });
    client.send(command);
    QCoreApplication::exec();
    return code;
}

} // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const AppCommand command = AppCommand::parse(arguments);
    if (command.verb == AppCommand::Verb::help) {
        std::fputs(qPrintable(AppCommand::helpText()), stdout);
        return 0;
    }
    if (!command.error.isEmpty()) {
        std::fprintf(stderr, "tamsel: %s\n\n%s", qPrintable(command.error),
                     qPrintable(AppCommand::helpText()));
        return 2;
    }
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

    QApplication::setApplicationVersion(QStringLiteral(TAMSEL_VERSION));

    // Nothing to quit when nothing runs: no copy is started for that.
    if (command.verb == AppCommand::Verb::quit)
        return sendToRunningCopy(command);
    // Started again by a reset: the old copy is still on its way out.
    if (command.relaunch)
        InstanceLock::waitUntilFree(InstanceLock::defaultPath(), 10000);

    X11Platform x11;
    const Platform platform = x11.platform();
    Platform::install(platform);

    XdgAutostart autostart(XdgAutostart::defaultDir(), QCoreApplication::applicationFilePath());
    MessageBoxAlerts alerts;
    QNetworkAccessManager network;
    UpdateChecker updater(*platform.settings, network, *platform.scheduler,
                          QVersionNumber::fromString(QCoreApplication::applicationVersion()));
    ProcessLifecycle lifecycle(QCoreApplication::applicationFilePath(),
                               {AppCommand::relaunchOption});
    ShellServices shell{
        MemoryStore::shared(),
        autostart,
        alerts,
        updater,
        lifecycle,
        [](const std::optional<QString>&, std::function<void()>) {
            return placeholderView(QStringLiteral("Nibbet is on its way."));
        },
        [](std::function<void(const QString&)>, std::function<void()>) {
            return placeholderView(QStringLiteral("Making characters from photos is on its way."));
        },
        {},
        [&platform] {
            return platform.settings->boolValue(QStringLiteral("quib.perception.enabled"));
        },
        &StatusItem::trayAvailable,
    };

    AppDelegate delegate(platform, Characters::shared(), shell,
                         [&platform](AppDelegate& d) { return makePetPanel(d, platform); });
    // Another copy runs: it gets the command; a plain start shows its pet.
    if (!delegate.applicationDidFinishLaunching())
        return sendToRunningCopy(command);

    QPointer<AppDelegate> controller(&delegate);
    DBusCommandService commands(QDBusConnection::sessionBus(), [controller](const AppCommand& c) {
        if (controller)
            controller->perform(c);
    });
    commands.registerOnBus();
    if (command.verb != AppCommand::Verb::none)
        delegate.perform(command);
    QApplication::exec();
    return 0;
}
