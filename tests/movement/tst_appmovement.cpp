// SPDX-License-Identifier: MIT
// How the controller drives the roamer and the cursor reactor.
#include "fakeapp.h"

#include <QTest>

namespace {

const QString modeKey = QStringLiteral("quib.me.cursorMode");
const QString roamKey = QStringLiteral("quib.keepRoaming");

struct App : FakeApp {
    explicit App(const QVariant& storedMode = {}, bool keepRoaming = true) {
        if (storedMode.isValid())
            fake.settings.setValue(modeKey, storedMode);
        fake.settings.setValue(roamKey, keepRoaming);
        make().start();
    }
};

} // namespace

class TestAppMovement : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void restoredCursorMode_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<CursorMode>("mode");
        QTest::newRow("nothing stored") << QVariant() << CursorMode::neutral;
        QTest::newRow("attract") << QVariant(QStringLiteral("attract")) << CursorMode::attract;
        QTest::newRow("push") << QVariant(QStringLiteral("push")) << CursorMode::push;
        QTest::newRow("the cling never survives a relaunch")
            << QVariant(QStringLiteral("chipkoo")) << CursorMode::neutral;
        QTest::newRow("unknown") << QVariant(QStringLiteral("Attract")) << CursorMode::neutral;
    }
    void restoredCursorMode() {
        QFETCH(QVariant, stored);
        QFETCH(CursorMode, mode);
        App app(stored);
        QCOMPARE(app.controller->state().cursorMode(), mode);
        QCOMPARE(app.controller->reactor()->mode(), mode);
        QVERIFY(app.fake.pointer.monitoring);
    }

    void chosenModeIsStoredAndClingingCalmsTheRoamer() {
        App app;
        PetState& state = app.controller->state();
        QVERIFY(!app.controller->roamer()->calmMode());
        state.setCursorMode(CursorMode::attract);
        QCOMPARE(app.fake.settings.value(modeKey).toString(), QStringLiteral("attract"));
        state.enterChipkoo();
        QVERIFY(app.controller->roamer()->calmMode());
        QCOMPARE(app.fake.settings.value(modeKey).toString(), QStringLiteral("chipkoo"));
        state.setCursorMode(CursorMode::neutral);
        QVERIFY(!app.controller->roamer()->calmMode());
    }

    void calmUntilRoamingIsSwitchedOn() {
        App app({}, false);
        QVERIFY(app.controller->roamer()->calmMode());
        const QPointF start = app.window->geometry().topLeft();
        app.fake.scheduler.advance(300);
        QCOMPARE(app.window->geometry().topLeft(), start);
    }

    void dragStopsAGlideAndTheReactorWaitsForIt() {
        App app;
        app.fake.pointer.where = QPointF(30, 30);
        app.fake.scheduler.advance(107.5 + 0.3); // the first decision: a corner hop
        Roamer* roamer = app.controller->roamer();
        QVERIFY(roamer->gliding());
        // The reactor does not look while the roamer glides.
        const double lean = app.controller->state().gazeLean();
        app.fake.pointer.moveTo(app.window->geometry().center() + QPointF(-100, 0));
        QCOMPARE(app.controller->state().gazeLean(), lean);

        app.controller->placement()->drag(QSizeF());
        QVERIFY(!roamer->gliding());
        QVERIFY(roamer->dragging());
        const QPointF held = app.window->geometry().topLeft();
        app.fake.scheduler.advance(2);
        QCOMPARE(app.window->geometry().topLeft(), held);
        app.controller->placement()->endDrag();
        QVERIFY(!roamer->dragging());
    }
};

QTEST_MAIN(TestAppMovement)
#include "tst_appmovement.moc"
