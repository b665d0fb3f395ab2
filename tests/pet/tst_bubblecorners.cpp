// SPDX-License-Identifier: MIT
// The pet at the four corners of both monitors (scripts/with-dualhead) saying the longest
// things it says: the bubble shows every word on the screen, never over the pet, and the pet's
// window neither moves nor changes size for it. With TAMSEL_SCREENSHOTS set, each corner is
// saved there as <screen>-<corner>.png to look at.
#include "characters/characters.h"
#include "pet/bubblerenderer.h"
#include "pet/bubbleview.h"
#include "pet/catview.h"
#include "pet/petstate.h"
#include "pet/sprites.h"
#include "platform/fake/fakeplatform.h"
#include "platform/x11/x11compositor.h"
#include "platform/x11/x11petwindow.h"
#include "testsupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {

// A check-in as long as the backend writes them, past four lines.
const QString longest = QStringLiteral(
    "good morning! you read release notes yesterday \U0001F431 and spent the afternoon in two "
    "pull requests and a long terminal session — want me to open the changelog again, or "
    "shall we take a short walk first?");

} // namespace

class TestBubbleCorners : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theBubbleFitsAtEveryCorner_data() {
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("corner");
        const QStringList names{QStringLiteral("primary"), QStringLiteral("second")};
        for (int s = 0; s < QGuiApplication::screens().size() && s < 2; ++s)
            for (const char* corner : {"top-left", "top-right", "bottom-left", "bottom-right"})
                QTest::addRow("%s %s", qPrintable(names.at(s)), corner)
                    << s << QString::fromLatin1(corner);
    }
    void theBubbleFitsAtEveryCorner() {
        QFETCH(int, screen);
        QFETCH(QString, corner);
        QScreen* monitor = QGuiApplication::screens().at(screen);
        const QRect area = monitor->availableGeometry();

        FakePlatform fake;
        Characters characters{fake.settings};
        Sprites sprites{characters, fake.scheduler};
        PetState state(QStringLiteral("cat"), false, fake.scheduler, fake.random, characters,
                       sprites);
        QWidget panel;
        auto* view = new CatView(state, fake.scheduler, fake.random, &panel);
        panel.resize(CatView::viewWidth, CatView::viewHeight);
        view->compositorRunning = &X11Compositor::isRunning;
        X11PetWindow window(&panel);
        view->windowFrame = [&window] { return window.qtFrame(); };
        window.onMoved = [view] { view->windowMoved(); };

        const QSize size(CatView::viewWidth, CatView::viewHeight);
        const int x =
            corner.endsWith(QLatin1String("left")) ? area.left() : area.right() + 1 - size.width();
        const int y = corner.startsWith(QLatin1String("top")) ? area.top()
                                                              : area.bottom() + 1 - size.height();
        panel.move(x, y);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QTRY_COMPARE(panel.geometry().topLeft(), QPoint(x, y));
        const QRect before = panel.geometry();

        state.showBubble(longest, 30);
        for (int i = 0; i < 72; ++i)
            fake.scheduler.advance(1.0 / 120);
        QWidget* bubble = view->bubbleWindow();
        QVERIFY(bubble);
        QVERIFY(QTest::qWaitForWindowExposed(bubble));
        QTest::qWait(150);

        const QRect frame = bubble->geometry();
        const QRectF square = PetPainter::petSquareRect().translated(before.topLeft());
        QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5,%6 %7x%8")
                                                      .arg(frame.x())
                                                      .arg(frame.y())
                                                      .arg(frame.width())
                                                      .arg(frame.height())
                                                      .arg(area.x())
                                                      .arg(area.y())
                                                      .arg(area.width())
                                                      .arg(area.height())));
        QVERIFY(!QRectF(frame).intersects(square));
        const QImage image = BubbleRenderer::render(longest, Qt::black, 1);
        QVERIFY(frame.width() >= image.width() && frame.height() >= image.height());
        QCOMPARE(BubbleRenderer::lines(longest).size(), BubbleRenderer::maxLines);
        // The pet did not jump for it.
        QCOMPARE(panel.geometry(), before);

        // The pet moves: the bubble goes with it.
        const QPoint step(corner.endsWith(QLatin1String("left")) ? 40 : -40, 0);
        panel.move(before.topLeft() + step);
        view->windowMoved();
        const QRectF movedSquare = square.translated(step);
        QCOMPARE(QRectF(bubble->geometry()),
                 BubbleView::frameFor(view->painter().bubbleSize(), movedSquare, area));

        if (const QString folder = qEnvironmentVariable("TAMSEL_SCREENSHOTS"); !folder.isEmpty()) {
            panel.move(before.topLeft());
            view->windowMoved();
            QTest::qWait(300);
            const QRect shot = (before | bubble->geometry()).adjusted(-24, -24, 24, 24) & area;
            const QPixmap pixels = monitor->grabWindow(0, shot.x() - monitor->geometry().x(),
                                                       shot.y() - monitor->geometry().y(),
                                                       shot.width(), shot.height());
            QDir().mkpath(folder);
            QVERIFY(pixels.save(folder + QStringLiteral("/%1-%2.png")
                                             .arg(screen == 0 ? QStringLiteral("primary")
                                                              : QStringLiteral("second"),
                                                  corner)));
        }
    }
};

QTEST_MAIN(TestBubbleCorners)
#include "tst_bubblecorners.moc"
