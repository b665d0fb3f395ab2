// SPDX-License-Identifier: MIT
#include "app/appcommandhandler.h"
#include "app/appcontroller.h"
#include "app/appoptions.h"
#include "app/compositionroot.h"
#include "app/messageboxalerts.h"
#include "app/updatechecker.h"
#include "platform/appcommand.h"
#include "platform/linux/dbuscommandclient.h"
#include "platform/linux/dbuscommandservice.h"
#include "platform/linux/processlifecycle.h"
#include "platform/linux/quitsignals.h"
#include "platform/linux/startupmemory.h"
#include "platform/linux/xdgautostart.h"

#include <QApplication>
#include <QProcessEnvironment>

#include <cstdio>

namespace {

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
    if (command.verb == AppCommand::Verb::version) {
        std::puts("tamsel " TAMSEL_VERSION);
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

    const AppOptions options =
        AppOptions::fromEnvironment(QProcessEnvironment::systemEnvironment());
    CompositionRoot root(options);
    const Platform& platform = root.platform();
    XdgAutostart autostart(XdgAutostart::defaultDir(), QCoreApplication::applicationFilePath());
    MessageBoxAlerts alerts;
    UpdateChecker updater(platform.settings, platform.scheduler,
                          QVersionNumber::fromString(QCoreApplication::applicationVersion()));
    ProcessLifecycle lifecycle(QCoreApplication::applicationFilePath(),
                               {AppCommand::relaunchOption});
    const ShellServices shell{autostart, alerts, updater, lifecycle, &TrayIcon::trayAvailable};

    AppController controller(
        platform, root.appParts(), options, shell,
        [&root](AppController& c) { return root.makePetStage(c); },
        [&root](AddCharacterView::DoneCallback onDone, AddCharacterView::CloseCallback onClose) {
            return root.makeAddCharacterView(std::move(onDone), std::move(onClose));
        });
    controller.attachSettings(
        [&root, &controller](std::function<void()> close) {
            return root.makeSettingsWindow(controller, std::move(close));
        },
        &root.backendStatus());
    // Another copy runs: it gets the command; a plain start shows its pet.
    if (!controller.start())
        return sendToRunningCopy(command);

    // A logout, `kill` or Ctrl+C ends the run like Quit does, so the settings and the diary's
    // unwritten notes are saved on the way out.
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::received, &app, &QCoreApplication::quit);

    AppCommandHandler commands(controller);
    DBusCommandService service(QDBusConnection::sessionBus(),
                               [&commands](const AppCommand& c) { commands.perform(c); });
    service.registerOnBus();
    if (command.verb != AppCommand::Verb::none)
        commands.perform(command);
    platform.scheduler.afterGuarded(&app, StartupMemory::settleSeconds, &StartupMemory::release);
    QApplication::exec();
    return 0;
}
