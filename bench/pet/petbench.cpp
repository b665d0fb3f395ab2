// SPDX-License-Identifier: MIT
// The pet view alone in a translucent, frameless, always-on-top panel, breathing and blinking
// on the real timers, so that scripts/measure-pet can measure what an idle pet costs.
// Usage: petbench [x y]  (the panel's top-left corner on the screen)
#include "benchkitten.h"
#include "pet/catview.h"
#include "pet/petstate.h"
#include "platform/platform.h"
#include "platform/systemrandom.h"
#include "platform/timerscheduler.h"
#include "platform/x11/x11compositor.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

int main(int argc, char** argv) {
    // As the app does: a window this small is cheaper to send than to share. With shared
    // memory every repaint waits for the X server once more, about three wake-ups per frame.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    TimerScheduler scheduler;
    SystemRandom random;
    Platform platform;
    platform.scheduler = &scheduler;
    platform.random = &random;
    PetState state(QStringLiteral("cat"), false, platform);

    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowDoesNotAcceptFocus);
    panel.setAttribute(Qt::WA_TranslucentBackground);
    panel.setAttribute(Qt::WA_ShowWithoutActivating);
    panel.resize(CatView::viewWidth, CatView::viewHeight);
    panel.move(argc > 2 ? QString::fromLocal8Bit(argv[1]).toInt() : 100,
               argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100);

    CatView view(state, scheduler, random, &panel);
    view.setGeometry(0, 0, CatView::viewWidth, CatView::viewHeight);
    view.stillImage = [](const QString&, Mood) { return benchKitten(); };
    view.compositorRunning = &X11Compositor::isRunning;
    QPoint grab;
    bool dragging = false;
    view.onPat = [&] { state.pat(); };
    view.onDragChanged = [&](QSizeF) {
        if (!dragging) {
            dragging = true;
            grab = QCursor::pos() - panel.pos();
        }
        panel.move(QCursor::pos() - grab);
    };
    view.onDragEnded = [&] { dragging = false; };

    // Blinks at the middle of the pet's 3.0 to 6.5 seconds: eyes open 4.6 s, shut 0.15 s.
    state.animator().play(PetAnimationClip{QStringLiteral("bench:blink"),
                                           {benchKitten(true), benchKitten(false)},
                                           QList<double>{4.6, 0.15},
                                           6,
                                           true});
    panel.show();
    return app.exec();
}
