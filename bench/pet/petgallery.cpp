// SPDX-License-Identifier: MIT
// Renders the pet view in its typical looks to PNG files in the folder given as argument:
// bubble (a short one and a check-in over several lines), hearts, each mood's hover dance half-way,
// mirrored sprite, emoji fallback. The kitten's images come from the build tree. Run with
// QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 for a HiDPI rendering.
#include "characters/characters.h"
#include "pet/catview.h"
#include "pet/moodsampler.h"
#include "pet/petstate.h"
#include "pet/sprites.h"
#include "platform/fake/fakeplatform.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QPainter>

#include <memory>

namespace {

struct Scene {
    explicit Scene(const char* app, bool withSprite = true)
        : state(QStringLiteral("cat"), app != nullptr, fake.scheduler, fake.random, characters,
                sprites)
        , sampler(state, fake.scheduler, fake.workspace, fake.idle, fake.browserTabs)
        , view(std::make_unique<CatView>(state, fake.scheduler, fake.random)) {
        if (withSprite)
            view->painter().stillImage = [this](const QString& id, Mood mood) {
                return sprites.image(id, Moods::rawValue(mood)).value_or(QImage());
            };
        if (app) {
            fake.workspace.front =
                RunningApplication{QString::fromLatin1(app), QString::fromLatin1(app), 1};
            sampler.start();
        }
        view->move(600, 600);
        view->show();
    }
    void run(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60)
            fake.scheduler.advance(1.0 / 60);
    }
    void save(const QString& dir, const QString& name) {
        // Over a mid-grey desktop, so white and transparent parts both show; the bubble's own
        // window where it stands beside the pet.
        QWidget* bubble = view->bubbleWindow();
        const QRect area = bubble ? view->geometry() | bubble->geometry() : view->geometry();
        const QPixmap shot = view->grab();
        const qreal dpr = shot.devicePixelRatio();
        QImage out(area.size() * dpr, QImage::Format_ARGB32);
        out.setDevicePixelRatio(dpr);
        out.fill(QColor(120, 130, 140));
        QPainter painter(&out);
        painter.drawPixmap(view->geometry().topLeft() - area.topLeft(), shot);
        if (bubble)
            painter.drawPixmap(bubble->geometry().topLeft() - area.topLeft(), bubble->grab());
        painter.end();
        out.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    void enter() {
        QEnterEvent e(QPointF(65, 60), QPointF(65, 60), QPointF(665, 660));
        QCoreApplication::sendEvent(view.get(), &e);
    }

    FakePlatform fake;
    Characters characters{fake.settings};
    Sprites sprites{characters, fake.scheduler};
    PetState state;
    MoodSampler sampler;
    std::unique_ptr<CatView> view;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(dir);
    {
        Scene s(nullptr);
        s.save(dir, QStringLiteral("rest"));
        s.state.showBubble(QStringLiteral("hi! i'm Quib \U0001F431"), 4.5);
        s.run(0.6);
        s.save(dir, QStringLiteral("bubble"));
        s.state.pat();
        s.run(0.3);
        s.save(dir, QStringLiteral("hearts"));
        s.run(0.1);
        s.save(dir, QStringLiteral("bubble-blend"));
        s.state.showBubble(QStringLiteral("good morning! you read release notes yesterday "
                                          "\U0001F431 want me to open the changelog?"),
                           16);
        s.run(1.0);
        s.save(dir, QStringLiteral("bubble-long"));
    }
    {
        Scene s(nullptr);
        s.state.animator().play(
            QStringLiteral("x"),
            {s.sprites.image(QStringLiteral("cat"), QStringLiteral("neutral")).value_or(QImage())},
            1, true, true);
        s.save(dir, QStringLiteral("mirrored"));
    }
    {
        Scene s(nullptr, false);
        s.save(dir, QStringLiteral("emoji"));
    }
    const std::array<std::pair<const char*, double>, 9> dances = {{{"code", 0.1},
                                                                   {"evince", 0.3},
                                                                   {"zoom", 0.1},
                                                                   {"slack", 0.05},
                                                                   {"firefox", 0.3},
                                                                   {"gimp", 0.3},
                                                                   {"spotify", 0.3},
                                                                   {"idle", 0.4},
                                                                   {"xyz", 0.1}}};
    for (const auto& [front, when] : dances) {
        Scene s(front);
        if (QLatin1String(front) == QLatin1String("idle"))
            s.fake.idle.idleSeconds = 500;
        s.run(5.0); // the greeting fades; a nap starts at the next sample
        s.state.showBubble(QString(), 0);
        s.run(1.0);
        s.enter();
        s.run(when);
        s.save(dir, QStringLiteral("dance-") + Moods::rawValue(s.state.mood()));
    }
    return 0;
}
