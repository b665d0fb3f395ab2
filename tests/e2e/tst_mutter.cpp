// SPDX-License-Identifier: MIT
// The real binary on GNOME's compositor (headless mutter with XWayland), as on a GNOME
// Wayland session without our Shell extension.
#include "appprocess.h"
#include "platform/qsettingsstore.h"
#include "waylandsession.h"

#include <QTest>

class TestMutter : public QObject {
    Q_OBJECT

    std::unique_ptr<WaylandSession> m_session;

private Q_SLOTS:
    void initTestCase() {
        QString whyNot;
        m_session = WaylandSession::start(WaylandSession::Compositor::mutter, &whyNot);
        if (!m_session)
            QSKIP(qPrintable(whyNot));
        m_session->useForX11Tools();
    }

    void petSitsAboveInItsPlaceAndNapsOnGnomesIdleTime() {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUIB_NAP_FAST"), QStringLiteral("1"));
        AppProcess app(m_session->appEnvironment(env));
        app.start();
        QVERIFY2(app.waitForLine(QRegularExpression(QStringLiteral("^Platform.idle = gnome$")))
                     .hasMatch(),
                 qPrintable(app.lines().join(QLatin1Char('\n'))));
        QVERIFY(app.waitForLine(QRegularExpression(QStringLiteral("^PetPanel.firstFrame$")))
                    .hasMatch());

        // mutter keeps an XWayland window where it asks to be: top right, 20 px in.
        std::optional<QPoint> position;
        QTRY_VERIFY_WITH_TIMEOUT((position = petWindowPosition()).has_value(), 5000);
        QCOMPARE(*position, QPoint(1920 - 130 - 20, 8));
        QTRY_VERIFY_WITH_TIMEOUT(petWindowStates().contains(QStringLiteral("_NET_WM_STATE_ABOVE")),
                                 5000);

        // Nobody touches the headless seat: the pet naps once seven idle seconds have passed.
        QVERIFY(app.waitForLine(QRegularExpression(QStringLiteral("^PetState.mood = idle$")), 20000)
                    .hasMatch());
        QCOMPARE(app.process().state(), QProcess::Running);
    }

    void petChasesOnlyAPointerItsWindowSees() {
        QSettingsStore().setValue(QStringLiteral("quib.me.cursorMode"), QStringLiteral("attract"));
        AppProcess app(m_session->appEnvironment(QProcessEnvironment::systemEnvironment()));
        app.start();
        QVERIFY2(
            app.waitForLine(QRegularExpression(QStringLiteral("^Platform.pointer = own-window$")))
                .hasMatch(),
            qPrintable(app.lines().join(QLatin1Char('\n'))));
        QVERIFY(app.waitForLine(QRegularExpression(QStringLiteral("^PetPanel.firstFrame$")))
                    .hasMatch());
        std::optional<QPoint> start;
        QTRY_VERIFY_WITH_TIMEOUT((start = petWindowPosition()).has_value(), 5000);
        const QPoint centre = *start + QPoint(65, 46);
        const auto moveXWaylandPointer = [](QPoint to) {
            runTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"),
                                                QString::number(to.x()), QString::number(to.y())});
        };
        const QRegularExpression anyGaze(QStringLiteral("^PetState.gazeLean = "));

        // XWayland's pointer 150 px left of the pet, within reach of attract but off the pet's
        // window: where XWayland places it is nothing the pet saw, as when the real pointer
        // went on over native windows. The pet neither looks nor comes.
        moveXWaylandPointer(centre - QPoint(150, 0));
        QVERIFY2(!app.waitForLine(anyGaze, 3000).hasMatch(),
                 qPrintable(app.lines().join(QLatin1Char('\n'))));
        QCOMPARE(petWindowPosition(), start);

        // On the pet, 40 px right of its centre (closer than attract reacts): seen, looked at.
        moveXWaylandPointer(centre + QPoint(40, 0));
        QVERIFY2(app.waitForLine(QRegularExpression(QStringLiteral("^PetState.gazeLean = 0.25$")))
                     .hasMatch(),
                 qPrintable(app.lines().join(QLatin1Char('\n'))));
        // Gone off the pet again: the last place seen is stale at once; the pet looks ahead
        // and does not come after it.
        moveXWaylandPointer(centre - QPoint(150, 0));
        QVERIFY(app.waitForLine(QRegularExpression(QStringLiteral("^PetState.gazeLean = 0$")))
                    .hasMatch());
        QVERIFY(!app.waitForLine(anyGaze, 2000).hasMatch());
        QCOMPARE(petWindowPosition(), start);
        QCOMPARE(app.process().state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestMutter)
#include "tst_mutter.moc"
