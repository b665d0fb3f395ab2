// SPDX-License-Identifier: MIT
// The real binary on an X server with two monitors of different sizes at different heights
// (scripts/with-dualhead): where the pet starts, where it roams, and that it comes back
// when a monitor goes.
#include "appprocess.h"
#include "platform/pointstring.h"
#include "platform/qsettingsstore.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <memory>

namespace {

// The server's monitors, y down: the primary, and one to its right whose bottom is 144
// pixels lower.
const QRect primary(0, 0, 1920, 1080);
const QRect second(1920, 200, 1280, 1024);
const QSize panel(130, 92);

// A window's top-left corner (y down) as the model's origin (y up from the primary's bottom).
QPointF modelOrigin(QPoint topLeft) {
    return {double(topLeft.x()), double(primary.height() - topLeft.y() - panel.height())};
}

std::unique_ptr<AppProcess> startPet(std::optional<QPoint> leftAt, bool roaming) {
    {
        QSettingsStore settings;
        settings.setValue(QStringLiteral("quib.keepRoaming"), roaming);
        if (leftAt)
            settings.setValue(QStringLiteral("tamsel.petOrigin"),
                              PointString::fromPoint(modelOrigin(*leftAt)));
        else
            settings.remove(QStringLiteral("tamsel.petOrigin"));
    }
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUIB_FAST"), QString()); // present, even empty: 5–10 s
    return startPetCopy(env);
}

} // namespace

class TestTwoMonitors : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        const auto screens = QGuiApplication::screens();
        QCOMPARE(screens.size(), 2);
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(), primary);
        QCOMPARE(screens.at(1)->geometry(), second);
    }

    void cleanup() {
        runTool(QStringLiteral("xrandr"),
                {QStringLiteral("--output"), QStringLiteral("DUMMY1"), QStringLiteral("--mode"),
                 QStringLiteral("tamsel1280x1024"), QStringLiteral("--pos"),
                 QStringLiteral("1920x200")});
    }

    void firstStartIsTopRightOfThePrimaryScreen() {
        const auto app = startPet(std::nullopt, false);
        QVERIFY(app);
        QTRY_COMPARE(petWindowPosition(), std::optional(QPoint(1920 - 130 - 20, 8)));
    }

    void onTheSecondScreenItStartsAndRoamsThere() {
        const auto app = startPet(QPoint(2500, 600), true);
        QVERIFY(app);
        QTRY_COMPARE(petWindowPosition(), std::optional(QPoint(2500, 600)));

        // Trips stay within the available area of the pet's own screen (no panels here).
        const QRegularExpression savedLine(QStringLiteral("^PetPanel.origin = (\\{.*\\})$"));
        const auto trip =
            app->waitForLine(QRegularExpression(QStringLiteral("^Roamer.trip = (\\w+)$")), 30000);
        QVERIFY2(trip.hasMatch(), qPrintable(app->lines().join(QLatin1Char('\n'))));
        if (trip.captured(1) == QStringLiteral("offScreenPeek")) {
            // Its left edge borders the primary: the peek ends mostly over there, with 22
            // logical pixels on its own screen, and comes back from there.
            const auto peek = app->waitForLine(savedLine, 15000);
            QVERIFY2(peek.hasMatch(), qPrintable(app->lines().join(QLatin1Char('\n'))));
            QCOMPARE(PointString::toPoint(peek.captured(1)).x(), 1920.0 - 130 + 22);
        }
        const auto saved = app->waitForLine(savedLine, 15000);
        QVERIFY2(saved.hasMatch(), qPrintable(app->lines().join(QLatin1Char('\n'))));
        const QPointF origin = PointString::toPoint(saved.captured(1));
        const QRectF secondInModel(modelOrigin(second.bottomLeft() - QPoint(0, panel.height() - 1)),
                                   second.size());
        QVERIFY2(secondInModel.contains(QRectF(origin, panel)), qPrintable(saved.captured(1)));
        const auto window = petWindowPosition();
        QVERIFY(window);
        QVERIFY2((modelOrigin(*window) - origin).manhattanLength() <= 2,
                 qPrintable(saved.captured(1)));
    }

    void unpluggingItsScreenBringsThePetBackToThePrimary() {
        const auto app = startPet(QPoint(2500, 600), false);
        QVERIFY(app);
        QTRY_COMPARE(petWindowPosition(), std::optional(QPoint(2500, 600)));
        runTool(QStringLiteral("xrandr"),
                {QStringLiteral("--output"), QStringLiteral("DUMMY1"), QStringLiteral("--off")});
        QTRY_COMPARE_WITH_TIMEOUT(petWindowPosition(), std::optional(QPoint(1920 - 130 - 20, 8)),
                                  10000);
    }
};

QTEST_MAIN(TestTwoMonitors)
#include "tst_twomonitors.moc"
