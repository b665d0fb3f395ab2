// SPDX-License-Identifier: MIT
#include "platform/x11/x11pointer.h"

#include <QElapsedTimer>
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

    void aStreamOfMotionCostsAFewReportsEndingWhereThePointerStops() {
        X11Pointer pointer;
        pointer.setReportInterval(0.05);
        pointer.setMonitoring(true);
        QSignalSpy moved(&pointer, &Pointer::moved);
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
};

QTEST_MAIN(TestX11Pointer)
#include "tst_x11pointer.moc"
