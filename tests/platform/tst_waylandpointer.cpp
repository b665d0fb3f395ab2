// SPDX-License-Identifier: MIT
#include "platform/fake/manualscheduler.h"
#include "platform/globalspace.h"
#include "platform/linux/qtscreens.h"
#include "platform/linux/waylandpointer.h"
#include "privatebus.h"

#include <QDBusConnection>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <memory>

// Stands in for our GNOME Shell extension: answers where the pointer is, and counts the
// questions.
class FakeShell : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tamsel.Shell")
public:
    QPoint at{300, 200};
    bool drifting = false;
    int calls = 0;

public Q_SLOTS:
    Q_SCRIPTABLE int Pointer(int& y) {
        ++calls;
        if (drifting)
            at += QPoint(1, 0);
        y = at.y();
        return at.x();
    }
};

namespace {

QPointF global(QPointF qtPoint) {
    return GlobalSpace::pointFromQt(qtPoint, QtScreens::primaryBottom());
}

void send(QWindow* window, QEvent::Type type, QPointF at = {}) {
    if (type == QEvent::Enter) {
        QEnterEvent event(at, at, at);
        QCoreApplication::sendEvent(window, &event);
    } else if (type == QEvent::MouseMove) {
        QMouseEvent event(type, at, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &event);
    } else if (type == QEvent::Move) {
        QMoveEvent event(QPoint(10, 10), QPoint());
        QCoreApplication::sendEvent(window, &event);
    } else {
        QEvent event(type);
        QCoreApplication::sendEvent(window, &event);
    }
}

} // namespace

class TestWaylandPointer : public QObject {
    Q_OBJECT

    std::unique_ptr<PrivateBus> m_bus;
    int m_connections = 0;

    QDBusConnection connection() {
        return QDBusConnection::connectToBus(m_bus->address(),
                                             QStringLiteral("c%1").arg(++m_connections));
    }

    // Steps the clock in hundredths of a second; each question a step sends to the shell is
    // answered before time goes on (a settled pointer keeps its expiry and next look armed).
    static bool run(ManualScheduler& scheduler, double seconds) {
        for (int i = 0; i < qRound(seconds * 100); ++i) {
            scheduler.advance(0.01);
            if (!QTest::qWaitFor([&] { return scheduler.pendingCount() == 2; }, 5000))
                return false;
        }
        return true;
    }

private Q_SLOTS:
    void initTestCase() {
        m_bus = std::make_unique<PrivateBus>();
        if (m_bus->address().isEmpty())
            QSKIP(qPrintable(m_bus->whyNot()));
    }

    void cleanupTestCase() { m_bus.reset(); }

    // Without the extension only the pet's window shows the pointer.
    void ownWindow_data() {
        QTest::addColumn<QList<QEvent::Type>>("events");
        QTest::addColumn<double>("after");
        QTest::addColumn<bool>("fresh");
        using T = QList<QEvent::Type>;
        QTest::newRow("entered: holds while it rests there") << T{QEvent::Enter} << 600.0 << true;
        QTest::newRow("moved over it") << T{QEvent::Enter, QEvent::MouseMove} << 600.0 << true;
        QTest::newRow("left: gone at once") << T{QEvent::Enter, QEvent::Leave} << 0.0 << false;
        QTest::newRow("window slid away: holds a moment")
            << T{QEvent::Enter, QEvent::Move} << 1.4 << true;
        QTest::newRow("window slid away: then stale")
            << T{QEvent::Enter, QEvent::Move} << 1.5 << false;
        QTest::newRow("slid away, then moved over again")
            << T{QEvent::Enter, QEvent::Move, QEvent::Enter} << 600.0 << true;
    }
    void ownWindow() {
        QFETCH(QList<QEvent::Type>, events);
        QFETCH(double, after);
        QFETCH(bool, fresh);
        ManualScheduler scheduler;
        WaylandPointer pointer(scheduler, connection(), QString());
        QWidget panel;
        pointer.watchSurface(&panel); // before the panel has a window of its own
        panel.show();
        QVERIFY(panel.windowHandle());
        pointer.setMonitoring(true);
        QSignalSpy moved(&pointer, &Pointer::moved);
        QSignalSpy lost(&pointer, &Pointer::lost);
        QVERIFY(!pointer.freshLocation());
        for (QEvent::Type type : events)
            send(panel.windowHandle(), type, QPointF(40, 30));
        scheduler.advance(after);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(moved.first().first().toPointF(), global(QPointF(40, 30)));
        QCOMPARE(pointer.freshLocation().has_value(), fresh);
        QCOMPARE(lost.count(), fresh ? 0 : 1);
    }

    void reportsMotionAtTheIntervalOnlyWhileMonitoring() {
        ManualScheduler scheduler;
        WaylandPointer pointer(scheduler, connection(), QString());
        QWidget panel;
        panel.show();
        pointer.watchSurface(&panel);
        QSignalSpy moved(&pointer, &Pointer::moved);
        send(panel.windowHandle(), QEvent::Enter, QPointF(1, 1));
        QCOMPARE(moved.count(), 0);
        QCOMPARE(pointer.freshLocation(), global(QPointF(1, 1)));

        pointer.setMonitoring(true);
        pointer.setReportInterval(0.1);
        for (int x = 2; x <= 6; ++x)
            send(panel.windowHandle(), QEvent::MouseMove, QPointF(x, 1));
        QCOMPARE(moved.count(), 1); // the first at once
        scheduler.advance(0.1);
        QCOMPARE(moved.count(), 2); // the last of the burst after the interval
        QCOMPARE(moved.last().first().toPointF(), global(QPointF(6, 1)));
        scheduler.advance(1);
        QCOMPARE(moved.count(), 2);
    }

    void asksTheShellOnlyWhileThePointerMatters() {
        FakeShell shell;
        QDBusConnection shellBus = connection();
        QVERIFY(shellBus.registerObject(QStringLiteral("/org/tamsel/Shell"), &shell,
                                        QDBusConnection::ExportScriptableSlots));
        ManualScheduler scheduler;
        WaylandPointer pointer(scheduler, connection(), shellBus.baseService());
        QVERIFY(pointer.asksShellExtension());
        QSignalSpy moved(&pointer, &Pointer::moved);

        // A resting pet: monitoring, but nothing depends on the pointer.
        pointer.setMonitoring(true);
        scheduler.advance(10);
        QCoreApplication::processEvents();
        QCOMPARE(shell.calls, 0);

        // The pet watches: asked at once, then less and less often while the pointer is still.
        pointer.setSilenceChecks(true);
        QTRY_COMPARE(moved.count(), 1);
        QCOMPARE(moved.first().first().toPointF(), global(QPointF(300, 200)));
        QVERIFY(run(scheduler, 5));
        const int settled = shell.calls;
        QVERIFY(run(scheduler, 5));
        QCOMPARE(shell.calls - settled, 5); // once a second
        QCOMPARE(moved.count(), 1);

        // A pointer that starts moving is seen at the next look, then followed at the report
        // interval.
        pointer.setReportInterval(0.05);
        shell.drifting = true;
        QVERIFY(run(scheduler, 1));
        const int seen = moved.count();
        QVERIFY(seen > 1);
        QVERIFY(run(scheduler, 1));
        QVERIFY2(moved.count() - seen >= 15, qPrintable(QString::number(moved.count() - seen)));

        // The pet rests again: no more questions.
        pointer.setSilenceChecks(false);
        QTRY_COMPARE(scheduler.pendingCount(), 1); // the last answer came; only its expiry
        const int last = shell.calls;
        scheduler.advance(10);
        QCoreApplication::processEvents();
        QCOMPARE(shell.calls, last);
    }

    void aShellThatStopsAnsweringLeavesNoPointer() {
        FakeShell shell;
        QDBusConnection shellBus = connection();
        shellBus.registerObject(QStringLiteral("/org/tamsel/Shell"), &shell,
                                QDBusConnection::ExportScriptableSlots);
        ManualScheduler scheduler;
        WaylandPointer pointer(scheduler, connection(), shellBus.baseService());
        QSignalSpy moved(&pointer, &Pointer::moved);
        QSignalSpy lost(&pointer, &Pointer::lost);
        pointer.setMonitoring(true);
        pointer.setSilenceChecks(true);
        QTRY_COMPARE(moved.count(), 1);
        shellBus.unregisterObject(QStringLiteral("/org/tamsel/Shell"));
        QTRY_VERIFY((scheduler.advance(0.05), lost.count() == 1));
        QVERIFY(!pointer.freshLocation());
    }
};

QTEST_MAIN(TestWaylandPointer)
#include "tst_waylandpointer.moc"
