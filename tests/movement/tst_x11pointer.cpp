// SPDX-License-Identifier: MIT
#include "platform/x11/x11pointer.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

namespace {

// Places the pointer, then nudges it by (dx, dy) as a mouse would. Only device motion is
// watched: the placement itself is a warp, which reports nothing.
void moveTo(int x, int y, int dx, int dy) {
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(x), QString::number(y),
                       QStringLiteral("mousemove_relative"), QStringLiteral("--"),
                       QString::number(dx), QString::number(dy)});
}

} // namespace

class TestX11Pointer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void reportsMotionOnlyWhileMonitoring() {
        X11Pointer pointer;
        QSignalSpy moved(&pointer, &Pointer::moved);
        moveTo(100, 100, 5, 5);
        QVERIFY(!moved.wait(300));

        pointer.setMonitoring(true);
        moveTo(290, 190, 10, 10);
        QVERIFY(moved.wait(2000));
        // Qt's y-down (300, 200) in the y-up global space of the primary screen.
        const QRect primary = QGuiApplication::primaryScreen()->geometry();
        QTRY_COMPARE(moved.last().first().toPointF(), QPointF(300, primary.height() - 200));
        QCOMPARE(pointer.location(), QPointF(300, primary.height() - 200));

        pointer.setMonitoring(false);
        moved.clear();
        moveTo(500, 500, 5, 5);
        QVERIFY(!moved.wait(300));
    }
};

QTEST_MAIN(TestX11Pointer)
#include "tst_x11pointer.moc"
