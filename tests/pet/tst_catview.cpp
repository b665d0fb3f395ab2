// SPDX-License-Identifier: MIT
#include "characters/characters.h"
#include "pet/bubblerenderer.h"
#include "pet/catview.h"
#include "pet/lookcue.h"
#include "pet/mood.h"
#include "pet/moodsampler.h"
#include "pet/petstate.h"
#include "pet/sprites.h"
#include "platform/fake/fakeplatform.h"
#include "testsupport.h"

#include <QEnterEvent>
#include <QScopeGuard>
#include <QTest>

#include <memory>

namespace {

// A pet state, the view on it and what the view reported. With an application in front the
// state starts driving itself, which sets the mood that application gives.
struct Fixture {
    explicit Fixture(const char* frontApp = nullptr)
        : state(QStringLiteral("cat"), frontApp != nullptr, fake.scheduler, fake.random, characters,
                sprites)
        , sampler(state, fake.scheduler, fake.workspace, fake.idle, fake.browserTabs)
        , view(state, fake.scheduler, fake.random) {
        view.onPat = [this] {
            ++pats;
            state.pat();
        };
        view.onDragChanged = [this](QSizeF t) { drags << t; };
        view.onDragEnded = [this] { ++ends; };
        if (frontApp) {
            fake.workspace.front =
                RunningApplication{QString::fromLatin1(frontApp), QString::fromLatin1(frontApp), 1};
            sampler.start();
        }
    }
    void show() {
        view.move(400, 300); // away from the pointer, which would count as hovering
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
    QImage grab() { return view.grab().toImage().convertToFormat(QImage::Format_ARGB32); }
    void enter() {
        QEnterEvent e(QPointF(65, 60), QPointF(65, 60), view.mapToGlobal(QPointF(65, 60)));
        QCoreApplication::sendEvent(&view, &e);
    }
    void leave() {
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(&view, &e);
    }
    // Steps time in display frames, the way the frame clock would see it.
    void run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 1.0 / 120)
            fake.scheduler.advance(std::min(1.0 / 120, seconds - t));
    }

    FakePlatform fake;
    Characters characters{fake.settings};
    Sprites sprites{characters, fake.scheduler};
    PetState state;
    MoodSampler sampler;
    CatView view;
    int pats = 0;
    int ends = 0;
    QList<QSizeF> drags;
};

int opaqueCount(const QImage& image, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += qAlpha(image.pixel(x, y)) > 200;
    return n;
}

// The first and last opaque columns of row `y`: where a pill begins and ends.
std::pair<int, int> opaqueSpan(const QImage& image, int y) {
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        if (qAlpha(image.pixel(x, y)) > 200) {
            first = first < 0 ? x : first;
            last = x;
        }
    }
    return {first, last};
}

const QRect bubbleArea(0, 4, 130, 22);

} // namespace

class TestCatView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pressesAreToldApart_data() {
        QTest::addColumn<QList<QPointF>>("path"); // pointer offsets, one every `step` seconds
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("hold"); // extra time before the release
        QTest::addColumn<int>("pats");
        QTest::addColumn<int>("ends");
        QTest::addColumn<bool>("dragged");
        QTest::newRow("click") << QList<QPointF>{} << 0.0 << 0.0 << 1 << 0 << false;
        QTest::newRow("long press without moving")
            << QList<QPointF>{} << 0.0 << 0.5 << 1 << 0 << false;
        QTest::newRow("wobble under the threshold")
            << QList<QPointF>{{4, 3}, {6, 4}} << 0.2 << 0.2 << 1 << 0 << false;
        // Movement was reported, so the drag is closed before the pat.
        QTest::newRow("12-point flick in 0.1 s")
            << QList<QPointF>{{6, 0}, {12, 0}} << 0.05 << 0.0 << 1 << 1 << true;
        QTest::newRow("long flick in 0.1 s")
            << QList<QPointF>{{15, 0}, {30, 0}} << 0.05 << 0.0 << 0 << 1 << true;
        QTest::newRow("slow 12-point move")
            << QList<QPointF>{{6, 0}, {12, 0}} << 0.15 << 0.0 << 0 << 1 << true;
        QList<QPointF> drag;
        for (int i = 1; i <= 10; ++i)
            drag << QPointF(i * 8, i * 6); // 100 logical pixels on the diagonal's legs
        QTest::newRow("100-point drag") << drag << 0.05 << 0.0 << 0 << 1 << true;
    }
    void pressesAreToldApart() {
        QFETCH(QList<QPointF>, path);
        QFETCH(double, step);
        QFETCH(double, hold);
        QFETCH(int, pats);
        QFETCH(int, ends);
        QFETCH(bool, dragged);
        Fixture f;
        f.show();
        const QPoint start(65, 60);
        QTest::mousePress(&f.view, Qt::LeftButton, {}, start);
        QPointF last;
        QList<QSizeF> expected;
        for (const QPointF& d : path) {
            f.fake.scheduler.advance(step);
            QTest::mouseMove(&f.view, start + d.toPoint());
            last = d;
            if (std::abs(d.x()) + std::abs(d.y()) > 10 || !expected.isEmpty())
                expected << QSizeF(d.x(), d.y());
        }
        f.fake.scheduler.advance(hold);
        QTest::mouseRelease(&f.view, Qt::LeftButton, {}, start + last.toPoint());
        QCOMPARE(f.pats, pats);
        QCOMPARE(f.ends, ends);
        QCOMPARE(!f.drags.isEmpty(), dragged);
        QCOMPARE(f.drags, expected);
        QCOMPARE(f.state.patPulse(), pats);
    }

    void rightPressIsNotAPat() {
        Fixture f;
        f.show();
        QTest::mouseClick(&f.view, Qt::RightButton, {}, QPoint(65, 60));
        QCOMPARE(f.pats, 0);
        QCOMPARE(f.ends, 0);
    }

    void heartsFollowTheNewestPat() {
        Fixture f;
        f.show();
        // Jitter and scale of the first pat's hearts; later pats take the fallback 0.5.
        f.fake.random.fractions = {0.0, 0.0, 1.0, 1.0, 0.5, 0.5, 0.25, 0.75};
        f.state.pat();
        QCOMPARE(f.view.hearts().size(), 4);
        const QList<double> dx = {-24, -3, 6, 17};
        const QList<double> scale = {0.8, 1.3, 1.05, 1.175};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(f.view.hearts()[i].dx, dx[i]);
            QCOMPARE(f.view.hearts()[i].scale, scale[i]);
        }
        QVERIFY(f.view.isAnimating());
        QVERIFY(f.view.bounceAmount() == 0);
        f.fake.scheduler.advance(0.1);
        QVERIFY(f.view.bounceAmount() > 0.3);

        f.fake.scheduler.advance(0.2);
        f.state.pat();
        f.fake.scheduler.advance(0.3);
        f.state.pat();
        const auto newest = f.view.hearts();
        QCOMPARE(newest.size(), 4);
        QCOMPARE(newest[0].dx, -20.0);
        // The first two pats' clearings come and go; the newest hearts stay until theirs.
        f.fake.scheduler.advance(1.04);
        QCOMPARE(f.view.hearts(), newest);
        f.fake.scheduler.advance(0.01);
        QVERIFY(f.view.hearts().isEmpty());
        f.run(1.5); // the pat bubble fades out meanwhile
        QVERIFY(!f.view.isAnimating());
        QCOMPARE(f.view.bounceAmount(), 0.0);
    }

    void heartsRiseAndFade() {
        Fixture f;
        f.show();
        f.state.pat();
        const QRect above(30, 27, 70, 40);
        f.fake.scheduler.advance(0.05);
        const int early = opaqueCount(f.grab(), QRect(20, 45, 90, 25));
        f.run(0.5);
        const QImage mid = f.grab();
        // Hearts are pink: strong red and blue, weaker green.
        int pink = 0;
        for (int y = above.top(); y <= above.bottom(); ++y)
            for (int x = above.left(); x <= above.right(); ++x) {
                const QColor c = mid.pixelColor(x, y);
                pink += c.alpha() > 60 && c.red() > 200 && c.green() < 190 && c.blue() > 120;
            }
        QVERIFY(pink > 10);
        QVERIFY(early > 0);
    }

    // Each picture of the screen shows the camera beside the pet's head for a second: white,
    // the bubble's brown ink and the mood's accent. A second look restarts the second.
    void aLookShowsTheCameraForASecond() {
        Fixture f("code"); // coding: the accent is the mood's own
        f.show();
        const QRect cue = LookCue::area().toAlignedRect();
        const auto coloursIn = [&f, cue] {
            const QImage picture = f.grab();
            int white = 0;
            int ink = 0;
            int accent = 0;
            const QColor lens = Moods::accent(f.state.mood());
            const auto near = [](QColor a, QColor b) {
                return std::abs(a.red() - b.red()) < 8 && std::abs(a.green() - b.green()) < 8 &&
                       std::abs(a.blue() - b.blue()) < 8;
            };
            for (int y = cue.top(); y <= cue.bottom(); ++y)
                for (int x = cue.left(); x <= cue.right(); ++x) {
                    const QColor c = picture.pixelColor(x, y);
                    if (c.alpha() < 250)
                        continue;
                    white += near(c, Qt::white);
                    ink += near(c, BubbleRenderer::textColour);
                    accent += near(c, lens);
                }
            return std::array<int, 3>{white, ink, accent};
        };
        QCOMPARE(coloursIn(), (std::array<int, 3>{0, 0, 0}));
        f.state.look();
        QVERIFY(f.view.showsLookCue());
        const auto shown = coloursIn();
        for (int n : shown)
            QVERIFY2(n >= 10, qPrintable(QString::number(n)));
        f.fake.scheduler.advance(0.6);
        f.state.look();
        f.fake.scheduler.advance(0.6);
        QCOMPARE(coloursIn(), shown);
        f.fake.scheduler.advance(0.39);
        QVERIFY(f.view.showsLookCue());
        f.fake.scheduler.advance(0.02);
        QVERIFY(!f.view.showsLookCue());
        QCOMPARE(coloursIn(), (std::array<int, 3>{0, 0, 0}));
        QVERIFY(!f.view.isAnimating());
    }

    void leavingEarlyStillEndsAtRest() {
        Fixture f("evince"); // thinking
        QCOMPARE(f.state.mood(), Mood::thinking);
        f.show();
        f.enter();
        QVERIFY(f.view.isHovering());
        f.run(0.1);
        QVERIFY(f.view.reactRot() < -1);
        f.leave();
        const double atLeave = f.view.reactRot();
        f.run(0.05);
        // The reset starts at once: the pet swings back toward upright.
        QVERIFY(f.view.reactRot() > atLeave);
        // The later steps still run...
        f.run(0.8);
        QVERIFY(f.view.reactRot() > 1 || f.view.reactY() < -1);
        // ...and the settle at 1.1 s leaves the pet at rest (and the peek bubble gone).
        f.run(3.0);
        QCOMPARE(f.view.reactRot(), 0.0);
        QCOMPARE(f.view.reactX(), 0.0);
        QCOMPARE(f.view.reactY(), 0.0);
        QCOMPARE(f.view.reactScale(), 1.0);
        QVERIFY(!f.view.isAnimating());
    }

    void vibingBobsUntilThePointerLeaves() {
        Fixture f("spotify");
        QCOMPARE(f.state.mood(), Mood::vibing);
        f.show();
        f.enter();
        double low = 0, high = -6;
        for (int i = 0; i < 300; ++i) {
            f.fake.scheduler.advance(1.0 / 60);
            low = std::min(low, f.view.reactY());
            high = std::max(high, f.view.reactY());
        }
        QVERIFY(low < -5.9);
        QVERIFY(high > -0.1);
        QVERIFY(f.view.isAnimating());
        f.leave();
        f.run(1.5);
        QCOMPARE(f.view.reactY(), 0.0);
        QVERIFY(!f.view.isAnimating());
    }

    void everyMoodDanceEndsAtRest() {
        for (const char* app : {"code", "evince", "zoom", "slack", "firefox", "gimp", "xyz"}) {
            Fixture f(app);
            f.show();
            f.enter();
            f.run(0.3);
            const bool moved = f.view.reactRot() != 0 || f.view.reactX() != 0 ||
                               f.view.reactY() != 0 || f.view.reactScale() != 1;
            QVERIFY2(moved, app);
            f.run(3.0);
            QVERIFY2(f.view.reactRot() == 0 && f.view.reactX() == 0 && f.view.reactY() == 0 &&
                         f.view.reactScale() == 1,
                     app);
            QVERIFY2(!f.view.isAnimating(), app);
        }
    }

    // A screen reader announces the pet's window by who it is and its mood.
    void thePetIsAnnounced() {
        Fixture f("Code");
        f.show();
        QCOMPARE(f.view.window()->accessibleName(), QStringLiteral("Quib, your desktop pet"));
        QCOMPARE(f.view.window()->accessibleDescription(),
                 QStringLiteral("Mood: ") + Moods::label(f.state.mood()));
    }

    void hoverPeeksWithTheMoodBubble() {
        Fixture f;
        f.show();
        f.enter();
        QCOMPARE(f.state.bubble(), QStringLiteral("hanging out \U0001F431"));
    }

    void bubbleShowsAndGoes() {
        Fixture f;
        f.show();
        QCOMPARE(f.view.bubbleWindow(), nullptr);
        const QRect pet = f.view.geometry();
        f.state.showBubble(QStringLiteral("hello there"), 2.0);
        f.run(0.6);
        // The bubble stands in a window of its own over the pet, which stays where it was.
        QWidget* bubble = f.view.bubbleWindow();
        QVERIFY(bubble);
        QCOMPARE(f.view.geometry(), pet);
        QVERIFY(bubble->geometry().bottom() < pet.top() + 28);
        QVERIFY(qAbs(bubble->geometry().center().x() - pet.center().x()) <= 1);
        const QImage shown = bubble->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // A white pill as wide as the renderer draws the text in whichever face this machine
        // has, centred in its window.
        const QImage alone = BubbleRenderer::render(QStringLiteral("hello there"), Qt::black, 1)
                                 .convertToFormat(QImage::Format_ARGB32);
        const auto [aloneLeft, aloneRight] = opaqueSpan(alone, alone.height() / 2);
        const auto [left, right] = opaqueSpan(shown, shown.height() / 2);
        QVERIFY2(qAbs((right - left) - (aloneRight - aloneLeft)) <= 1,
                 qPrintable(QStringLiteral("%1..%2").arg(left).arg(right)));
        QVERIFY(qAbs(left + right - (shown.width() - 1)) <= 2);
        QCOMPARE(shown.pixelColor(left + 4, shown.height() / 2), QColor(Qt::white));
        // Nothing of it is drawn in the pet's own window.
        QCOMPARE(opaqueCount(f.grab(), bubbleArea), 0);
        f.run(2.0);
        QCOMPARE(f.view.bubbleWindow(), nullptr);
        QVERIFY(!f.view.isAnimating());
    }

    // A check-in's whole sentence shows, on several lines, in a window that grows for it.
    void aLongBubbleShowsWhole() {
        Fixture f;
        f.show();
        const QRect pet = f.view.geometry();
        const QString text = QStringLiteral(
            "good morning! you read release notes yesterday \U0001F431 want me to open the "
            "changelog?");
        f.state.showBubble(text, 5.0);
        f.run(0.6);
        QWidget* bubble = f.view.bubbleWindow();
        QVERIFY(bubble);
        QCOMPARE(BubbleRenderer::lines(text).join(QLatin1Char(' ')), text);
        QVERIFY(BubbleRenderer::lines(text).size() > 1);
        const QImage image = BubbleRenderer::render(text, Qt::black, 1);
        QVERIFY(bubble->width() >= image.width());
        QVERIFY(bubble->height() >= image.height());
        QVERIFY(image.height() > 40);
        QCOMPARE(f.view.geometry(), pet);
    }

    void breathingRedrawsOnlyWhenThePictureChanges() {
        Fixture f;
        f.view.painter().stillImage = [](const QString&, Mood) {
            return solidImage(Qt::green, 12);
        };
        f.show();
        QVERIFY(f.view.isBreathing());
        QVERIFY(!f.view.isAnimating());
        QImage last = f.grab();
        int wakes = 0;
        double t = 0;
        while (t < 5.2) {
            const double due = f.fake.scheduler.nextDueIn();
            QVERIFY(due > 0.05); // never a display-rate tick while only breathing
            // Half-way to the wake-up nothing has changed yet.
            f.fake.scheduler.advance(due / 2);
            QCOMPARE(f.grab(), last);
            f.fake.scheduler.advance(due / 2);
            t += due;
            ++wakes;
            const QImage now = f.grab();
            QVERIFY2(now != last, "woke up without a change");
            last = now;
        }
        QVERIFY(wakes >= 2);
        QVERIFY(wakes <= 8);
    }

    void gazeLeansTheSprite() {
        Fixture f;
        f.view.painter().stillImage = [](const QString&, Mood) {
            return solidImage(Qt::green, 12);
        };
        f.show();
        f.state.setGaze(1);
        // The lean wakes the view step by step; it needs no 60 Hz clock of its own.
        QVERIFY(!f.view.isAnimating());
        f.run(2.0);
        QCOMPARE(f.view.gaze(), 1.0);
        QVERIFY(!f.view.isAnimating());
        const QImage image = f.grab();
        // Leaning right: the top of the sprite shifts right of the square.
        QVERIFY(qAlpha(image.pixel(96, 32)) > 200);
        QCOMPARE(qAlpha(image.pixel(36, 32)), 0);
    }

    void noCompositorCutsAShapeMask() {
        // The offscreen platform keeps the mask without applying it, and says so each time.
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        const auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });
        Fixture f;
        f.view.compositorRunning = [] { return false; };
        f.view.painter().stillImage = [](const QString&, Mood) {
            return solidImage(Qt::green, 12);
        };
        f.show();
        QVERIFY(f.view.isShapeMasked());
        const QRegion mask = f.view.mask();
        QVERIFY(mask.contains(QPoint(65, 60)));
        QVERIFY(!mask.contains(QPoint(2, 2)));
        QVERIFY(!mask.contains(QPoint(65, 10)));
        f.state.showBubble(QStringLiteral("hi"), 1.0);
        f.run(0.6);
        // The bubble's own window is cut to the bubble; the pet's keeps only the pet.
        QWidget* bubble = f.view.bubbleWindow();
        QVERIFY(bubble);
        QVERIFY(bubble->mask().contains(bubble->rect().center()));
        QVERIFY(!bubble->mask().contains(QPoint(0, 0)));
        QVERIFY(!f.view.mask().contains(QPoint(65, 10)));
        f.run(1.5);
        QCOMPARE(f.view.bubbleWindow(), nullptr);
    }
};

QTEST_MAIN(TestCatView)
#include "tst_catview.moc"
