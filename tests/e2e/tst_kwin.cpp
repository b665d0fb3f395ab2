// SPDX-License-Identifier: MIT
// The real binary on KWin (headless, with XWayland), as on a KDE Plasma Wayland session.
#include "appprocess.h"
#include "waylandsession.h"

#include <QTest>

class TestKWin : public QObject {
    Q_OBJECT

    std::unique_ptr<WaylandSession> m_session;

private Q_SLOTS:
    void initTestCase() {
        QString whyNot;
        m_session = WaylandSession::start(WaylandSession::Compositor::kwin, &whyNot);
        if (!m_session)
            QSKIP(qPrintable(whyNot));
        m_session->useForX11Tools();
    }

    void nativeWindowSetsTheMoodThroughOurKWinScript() {
        AppProcess app(m_session->appEnvironment(QProcessEnvironment::systemEnvironment()));
        app.start();
        QVERIFY2(app.waitForLine(QRegularExpression(QStringLiteral("^Platform.idle = wayland$")))
                     .hasMatch(),
                 qPrintable(app.lines().join(QLatin1Char('\n'))));
        QVERIFY(app.waitForLine(QRegularExpression(QStringLiteral("^Platform.frontApp = kwin$")))
                    .hasMatch());
        QVERIFY(app.waitForLine(QRegularExpression(QStringLiteral("^PetPanel.firstFrame$")))
                    .hasMatch());
        std::optional<QPoint> position;
        QTRY_VERIFY_WITH_TIMEOUT((position = petWindowPosition()).has_value(), 5000);
        QCOMPARE(*position, QPoint(1920 - 130 - 20, 8));
        QTRY_VERIFY_WITH_TIMEOUT(petWindowStates().contains(QStringLiteral("_NET_WM_STATE_ABOVE")),
                                 5000);

        QVERIFY(m_session->openNativeWindow(QStringLiteral("org.example.code")));
        QVERIFY2(
            app.waitForLine(QRegularExpression(QStringLiteral("^PetState.mood = coding$")), 20000)
                .hasMatch(),
            qPrintable(app.lines().join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestKWin)
#include "tst_kwin.moc"
