// SPDX-License-Identifier: MIT
// The real binary roaming on a real X server with a window manager and a compositor.
#include "appprocess.h"
#include "platform/pointstring.h"
#include "platform/qsettingsstore.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <cmath>

class TestRoaming : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void petRoamsWithinTheVisibleFrameAndRemembersWhereItWent() {
        {
            QSettingsStore settings;
            settings.setValue(QStringLiteral("quib.keepRoaming"), true);
            settings.remove(QStringLiteral("tamsel.petOrigin"));
        }
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUIB_FAST"), QString()); // present, even empty: 5–10 s
        env.insert(QStringLiteral("QUIB_INSTANCE"), QString());
        AppProcess app(env);
        app.start();
        QVERIFY(app.waitForLine(QRegularExpression(QStringLiteral("^PetPanel.firstFrame$")))
                    .hasMatch());

        QVERIFY(app.waitForLine(QRegularExpression(QStringLiteral("^Roamer.trip = \\w+$")), 15000)
                    .hasMatch());
        // A peek ends off screen and is not remembered; its return, like every other trip, is.
        const auto saved = app.waitForLine(
            QRegularExpression(QStringLiteral("^PetPanel.origin = (\\{.*\\})$")), 15000);
        QVERIFY2(saved.hasMatch(), qPrintable(app.lines().join(QLatin1Char('\n'))));
        const QPointF origin = PointString::toPoint(saved.captured(1));

        // Inside the available area, in the y-up space of the primary screen.
        const QScreen* primary = QGuiApplication::primaryScreen();
        const QRect available = primary->availableGeometry();
        const double bottom = primary->geometry().bottom() + 1;
        const QRectF visible(available.x(), bottom - available.bottom() - 1, available.width(),
                             available.height());
        QVERIFY2(visible.contains(QRectF(origin, QSizeF(130, 92))), qPrintable(saved.captured(1)));

        // The window really is there (windows sit on whole pixels), and the origin is stored
        // for the next launch.
        const auto window = petWindowPosition();
        QVERIFY(window);
        QVERIFY2(std::abs(window->x() - origin.x()) <= 1, qPrintable(saved.captured(1)));
        QVERIFY2(std::abs(window->y() - (bottom - origin.y() - 92)) <= 1,
                 qPrintable(saved.captured(1)));
        QTRY_COMPARE_WITH_TIMEOUT(
            QSettingsStore().value(QStringLiteral("tamsel.petOrigin")).toString(),
            saved.captured(1), 5000);
    }
};

QTEST_MAIN(TestRoaming)
#include "tst_roaming.moc"
