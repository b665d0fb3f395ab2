// SPDX-License-Identifier: MIT
#include "app/appdelegate.h"
#include "app/appoptions.h"
#include "app/compositionroot.h"

#include <QApplication>
#include <QProcessEnvironment>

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
    QApplication::setDesktopFileName(QStringLiteral("tamsel"));
    // Only the pet shows; closing an ordinary window must not end the run.
    QApplication::setQuitOnLastWindowClosed(false);

    CompositionRoot root;
    AppDelegate delegate(
        root.platform(), root.characters(), root.sprites(), root.memoryStore(),
        root.backendSettings(), root.localActionRunner(),
        AppOptions::fromEnvironment(QProcessEnvironment::systemEnvironment()),
        [&root](AppDelegate& d) { return root.makePetPanel(d); },
        [&root](AddCharacterView::DoneCallback onDone, AddCharacterView::CloseCallback onClose) {
            return root.makeAddCharacterView(std::move(onDone), std::move(onClose));
        });
    if (!delegate.applicationDidFinishLaunching())
        return 0;
    QApplication::exec();
    return 0;
}
