// SPDX-License-Identifier: MIT
#include "platform/x11/x11pointer.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {

// Places the pointer, then nudges it by (dx, dy) as a mouse would. Only device motion is
// watched: the placement itself is a warp, which reports nothing.
void moveTo(int x, int y, int dx, int dy) {
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(x), QString::number(y),
                       QStringLiteral("mousemove_relative"), QStringLiteral("--"),
                       QString::number(dx), QString::number(dy)});
}

// Jumps the pointer to (x, y) without any device motion, as keyboard pointer tools and
// remote-desktop clients do.
void warpTo(int x, int y) {
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(x), QString::number(y)});
}

QPointF global(int x, int y) {
    return QPointF(x, QGuiApplication::primaryScreen()->geometry().height() - y);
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

    void aStreamOfMotionCostsAFewReportsEndingWhereThePointerStops_data() {
        QTest::addColumn<bool>("callerTicks");
        QTest::newRow("own pauses") << false;
        // A chase steps 60 times a second and asks for the reports on its steps.
        QTest::newRow("a caller's steady ticks") << true;
    }

    void aStreamOfMotionCostsAFewReportsEndingWhereThePointerStops() {
        QFETCH(bool, callerTicks);
        X11Pointer pointer;
        pointer.setReportInterval(0.05);
        pointer.setMonitoring(true);
        QSignalSpy moved(&pointer, &Pointer::moved);
        QTimer ticks;
        ticks.setTimerType(Qt::PreciseTimer);
        connect(&ticks, &QTimer::timeout, &pointer, &Pointer::reportDue);
        if (callerTicks)
            ticks.start(16);
        // Forty small moves a few milliseconds apart, sent while the event loop runs.
        QStringList steps{QStringLiteral("mousemove"), QStringLiteral("100"),
                          QStringLiteral("100")};
        for (int i = 0; i < 40; ++i)
            steps << QStringLiteral("mousemove_relative") << QStringLiteral("--")
                  << QStringLiteral("5") << QStringLiteral("2") << QStringLiteral("sleep")
                  << QStringLiteral("0.005");
        QProcess mouse;
        QElapsedTimer sent;
        sent.start();
        mouse.start(QStringLiteral("xdotool"), steps);
        QTRY_COMPARE_WITH_TIMEOUT(mouse.state(), QProcess::NotRunning, 10000);
        const qint64 spentMs = sent.elapsed();
        const QRect primary = QGuiApplication::primaryScreen()->geometry();
        const QPointF stop(300, primary.height() - 180);
        QTRY_VERIFY(!moved.isEmpty() && moved.last().first().toPointF() == stop);
        // About one report per interval of motion, plus the first and the last.
        QVERIFY2(moved.count() <= spentMs / 50 + 3,
                 qPrintable(QStringLiteral("%1 reports in %2 ms").arg(moved.count()).arg(spentMs)));
    }

    void aWarpIsSeen_data() {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<bool>("checks");
        // The desktop's own events carry these.
        QTest::newRow("over the desktop") << QPoint(700, 500) << QPoint(900, 520) << false;
        QTest::newRow("from a window to the desktop")
            << QPoint(300, 300) << QPoint(900, 520) << false;
        QTest::newRow("from the desktop onto a window")
            << QPoint(900, 520) << QPoint(300, 300) << false;
        // Inside a window that takes motion itself the root hears nothing: only a look finds it.
        QTest::newRow("within a window, looked for")
            << QPoint(250, 250) << QPoint(400, 350) << true;
    }
    void aWarpIsSeen() {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(bool, checks);
        QWidget window;
        window.setMouseTracking(true);
        window.setGeometry(200, 200, 400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        warpTo(from.x(), from.y());
        X11Pointer pointer;
        pointer.setMonitoring(true);
        pointer.setSilenceChecks(checks);
        QSignalSpy moved(&pointer, &Pointer::moved);
        // Whatever the start reported has been heard before the warp.
        moved.wait(400);
        warpTo(to.x(), to.y());
        QTRY_VERIFY_WITH_TIMEOUT(
            !moved.isEmpty() && moved.last().first().toPointF() == global(to.x(), to.y()), 3000);
    }
};

QTEST_MAIN(TestX11Pointer)
#include "tst_x11pointer.moc"
