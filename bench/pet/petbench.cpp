// SPDX-License-Identifier: MIT
// The pet view alone in a translucent, frameless, always-on-top panel, wired as the app wires
// it: the kitten's sprites, the pet state's mood clip and blink loop on the real timers. It
// samples nothing, so scripts/measure-pet sees what breathing and blinking cost.
// Usage: petbench [x y]  (the panel's top-left corner on the screen)
#include "characters/characters.h"
#include "pet/catview.h"
#include "pet/petstate.h"
#include "pet/sprites.h"
#include "platform/qsettingsstore.h"
#include "platform/systemrandom.h"
#include "platform/timerscheduler.h"
#include "platform/x11/x11compositor.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

int main(int argc, char** argv) {
    // A window this small is cheaper to send than to share: with shared memory every repaint
    // waits for the X server once more, about three wake-ups per frame.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    TimerScheduler scheduler;
    SystemRandom random;
    QSettingsStore settings;
    Characters characters(settings);
    Sprites sprites(characters, scheduler);
    PetState state(characters.currentId(), false, scheduler, random, characters, sprites);

    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowDoesNotAcceptFocus);
    panel.setAttribute(Qt::WA_TranslucentBackground);
    panel.setAttribute(Qt::WA_ShowWithoutActivating);
    panel.resize(CatView::viewWidth, CatView::viewHeight);
    panel.move(argc > 2 ? QString::fromLocal8Bit(argv[1]).toInt() : 100,
               argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100);

    CatView view(state, scheduler, random, &panel);
    view.setGeometry(0, 0, CatView::viewWidth, CatView::viewHeight);
    view.painter().stillImage = [&sprites](const QString& id, Mood mood) {
        return sprites.image(id, Moods::rawValue(mood)).value_or(QImage());
    };
    view.painter().smoothScaling = [&characters](const QString& id) {
        const auto source = characters.source(id);
        return source && source->kind == CharacterSource::Kind::codex;
    };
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

    state.start();
    panel.show();
    return app.exec();
}
