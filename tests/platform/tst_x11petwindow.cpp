// SPDX-License-Identifier: MIT
#include "platform/x11/x11petwindow.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QTest>

namespace {

// A window that counts the presses it receives.
class Target : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// Counts the pointer's crossings into and out of a widget.
struct CrossingCounter : QObject {
    explicit CrossingCounter(QWidget& w) { w.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        entered += event->type() == QEvent::Enter ? 1 : 0;
        left += event->type() == QEvent::Leave ? 1 : 0;
        return false;
    }
    int entered = 0;
    int left = 0;
};

// Counts the moves Qt reports for a widget.
struct MoveCounter : QObject {
    explicit MoveCounter(QWidget& w) { w.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::Move ? 1 : 0;
        return false;
    }
    int count = 0;
};

// Where the X server has the window, in Qt's coordinates.
QPoint serverPosition(const QWidget& w) {
    const QByteArray id = QByteArray::number(static_cast<qulonglong>(w.winId()));
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::fromLatin1(id)});
    xwininfo.waitForFinished();
    QPoint p(-1, -1);
    for (const QByteArray& line : xwininfo.readAllStandardOutput().split('\n')) {
        const QByteArray l = line.trimmed();
        if (l.startsWith("Absolute upper-left X:"))
            p.setX(l.mid(l.indexOf(':') + 1).trimmed().toInt());
        else if (l.startsWith("Absolute upper-left Y:"))
            p.setY(l.mid(l.indexOf(':') + 1).trimmed().toInt());
    }
    return p;
}

// The model's y-up origin of a Qt top-left.
QPointF upOrigin(QPoint topLeft, int height) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return QPointF(topLeft.x(), screen.y() + screen.height() - topLeft.y() - height);
}

void pointerTo(QPoint p) {
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"),
                                                  QString::number(p.x()), QString::number(p.y())});
}

void clickAt(QPoint p) {
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                       QStringLiteral("click"), QStringLiteral("1")});
}

} // namespace

class TestX11PetWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aBurstOfMovesEndsWhereTheLastOneAsked() {
        QWidget panel;
        panel.setGeometry(400, 400, 130, 92);
        X11PetWindow pet(&panel);
        pet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QTRY_COMPARE(serverPosition(panel), QPoint(400, 400));

        // A chase sends moves faster than the window manager answers them: each is the
        // panel's place at once, and the last one is where it ends up.
        MoveCounter qtMoves(panel);
        for (int i = 1; i <= 12; ++i) {
            const QPointF origin = upOrigin(QPoint(400 + 10 * i, 400 - 5 * i), 92);
            pet.move(origin);
            QCOMPARE(pet.geometry().topLeft(), origin);
        }
        const QPoint last(520, 340);
        // While it glides, the server has it where it was sent and Qt hears nothing of it:
        // no round of events per move.
        QTRY_COMPARE(serverPosition(panel), last);
        QCOMPARE(qtMoves.count, 0);
        // Once it settles, Qt learns where it is.
        QTRY_COMPARE(panel.geometry().topLeft(), last);
        QVERIFY(qtMoves.count >= 1);
        QCOMPARE(serverPosition(panel), last);
        QCOMPARE(pet.geometry().topLeft(), upOrigin(last, 92));

        // Hidden and shown again, it stays there.
        pet.hide();
        pet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QTRY_COMPARE(serverPosition(panel), last);
        QCOMPARE(pet.geometry().topLeft(), upOrigin(last, 92));
    }

    void thePointerEntersAndLeavesEachWidgetOnce() {
        pointerTo(QPoint(100, 100));
        QWidget panel;
        panel.setGeometry(400, 400, 130, 92);
        Target inner;
        inner.setParent(&panel);
        inner.setGeometry(35, 27, 60, 60);
        X11PetWindow pet(&panel);
        pet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        CrossingCounter outer(panel);
        CrossingCounter sprite(inner);

        // Onto the panel's margin, then onto the inner widget, off the panel and back.
        pointerTo(QPoint(405, 405));
        QTRY_COMPARE(outer.entered, 1);
        QCOMPARE(sprite.entered, 0);
        QVERIFY(panel.underMouse());
        pointerTo(QPoint(200, 200));
        QTRY_COMPARE(outer.left, 1);
        QVERIFY(!panel.underMouse());
        pointerTo(QPoint(465, 457));
        QTRY_COMPARE(sprite.entered, 1);
        QCOMPARE(outer.entered, 2);
        pointerTo(QPoint(200, 200));
        QTRY_COMPARE(sprite.left, 1);
        QCOMPARE(outer.left, 2);
        QTest::qWait(100);
        QCOMPARE(outer.entered, 2);
        QCOMPARE(sprite.entered, 1);

        // A press on it still reaches the widget under the pointer.
        clickAt(QPoint(465, 457));
        QTRY_COMPARE(inner.presses, 1);
    }

    void clickThroughLeavesTheClickToTheWindowBeneath() {
        Target beneath;
        beneath.setGeometry(300, 300, 400, 300);
        beneath.show();
        QVERIFY(QTest::qWaitForWindowExposed(&beneath));
        Target panel;
        panel.setGeometry(400, 400, 130, 92);
        X11PetWindow pet(&panel);
        pet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        const QPoint centre = panel.geometry().center();

        QVERIFY(pet.setClickThrough(true));
        // The window manager carries the shape over to the frame around the panel a moment
        // later; until then a click lands on that frame.
        for (int i = 0; i < 20 && beneath.presses == 0; ++i) {
            clickAt(centre);
            QTest::qWait(250);
        }
        QCOMPARE(beneath.presses, 1);
        QCOMPARE(panel.presses, 0);

        // Back to taking clicks, once the frame has its shape back too.
        QVERIFY(pet.setClickThrough(false));
        for (int i = 0; i < 20 && panel.presses == 0; ++i) {
            clickAt(centre);
            QTest::qWait(250);
        }
        QCOMPARE(panel.presses, 1);
    }
};

QTEST_MAIN(TestX11PetWindow)
#include "tst_x11petwindow.moc"
