// SPDX-License-Identifier: MIT
#include "app/appdelegate.h"
#include "app/petpanel.h"
#include "characters/characters.h"
#include "platform/x11/x11petwindow.h"
#include "platform/x11/x11platform.h"

#include <QApplication>

int main(int argc, char** argv) {
    // A window that stays on top at a global position and a global pointer need X11; on a
    // Wayland session Qt runs through XWayland.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tamsel"));
    QApplication::setDesktopFileName(QStringLiteral("tamsel"));
    // Only the pet shows; closing an ordinary window must not end the run.
    QApplication::setQuitOnLastWindowClosed(false);

    X11Platform x11;
    Platform::install(x11.platform());

    AppDelegate delegate(x11.platform(), Characters::shared(),
                         [](AppDelegate&) -> std::unique_ptr<PetWindow> {
                             auto* panel = new PetPanel;
                             return std::make_unique<X11PetWindow>(panel);
                         });
    if (!delegate.applicationDidFinishLaunching())
        return 0;
    QApplication::exec();
    return 0;
}
