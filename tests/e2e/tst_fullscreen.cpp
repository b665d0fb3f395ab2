// SPDX-License-Identifier: MIT
// The real binary on an X server with two monitors (scripts/with-dualhead): the pet steps
// aside while the active window is fullscreen on its monitor, and comes back where it was.
#include "appprocess.h"
#include "platform/qsettingsstore.h"

#include <QTest>
#include <QWidget>

#include <memory>

namespace {

// Where the pet starts: top-right of the 1920 × 1080 primary.
const QPoint petCorner(1920 - 130 - 20, 8);

std::unique_ptr<AppProcess> startPet() {
    {
        QSettingsStore settings;
        settings.remove(QStringLiteral("tamsel.petOrigin"));
        settings.setValue(QStringLiteral("quib.keepRoaming"), false);
    }
    return startPetCopy(QProcessEnvironment::systemEnvironment());
}

bool petMapped() {
    const QString id =
        runTool(QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Quib$")})
            .section(QLatin1Char('\n'), 0, 0);
    return runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id})
        .contains(QStringLiteral("IsViewable"));
}

// Another application's window, placed on a monitor and brought to the front.
std::unique_ptr<QWidget> windowAt(QPoint topLeft) {
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("slides"));
    window->setGeometry(QRect(topLeft, QSize(400, 300)));
    window->show();
    window->activateWindow();
    return window;
}

// Answers whether `app` said the pet is, or is no longer, out of the way, within `ms`.
bool saysOutOfTheWay(AppProcess& app, bool out, int ms = 5000) {
    const QRegularExpression line(QStringLiteral("^PetPanel.outOfTheWay = %1$")
                                      .arg(out ? QStringLiteral("true") : QStringLiteral("false")));
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (app.waitForLine(line, 50).hasMatch())
            return true;
        QTest::qWait(50);
    }
    return false;
}

} // namespace

class TestFullscreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fullscreenOnItsMonitorHidesThePetUntilItEnds() {
        const auto app = startPet();
        QVERIFY(app);
        QTRY_COMPARE(petWindowPosition(), std::optional(petCorner));
        const auto slides = windowAt(QPoint(300, 300));
        QVERIFY(QTest::qWaitForWindowExposed(slides.get()));
        slides->showFullScreen();
        QVERIFY2(saysOutOfTheWay(*app, true), qPrintable(app->lines().join(QLatin1Char('\n'))));
        QTRY_VERIFY(!petMapped());
        slides->showNormal();
        QVERIFY(saysOutOfTheWay(*app, false));
        QTRY_VERIFY(petMapped());
        QTRY_COMPARE(petWindowPosition(), std::optional(petCorner));

        // Another window coming to the front ends it too.
        slides->showFullScreen();
        QVERIFY(saysOutOfTheWay(*app, true));
        const auto notes = windowAt(QPoint(600, 500));
        QVERIFY(saysOutOfTheWay(*app, false));
        QTRY_VERIFY(petMapped());
        QTRY_COMPARE(petWindowPosition(), std::optional(petCorner));
    }

    void fullscreenOnTheOtherMonitorLeavesThePet() {
        const auto app = startPet();
        QVERIFY(app);
        const auto video = windowAt(QPoint(2200, 400));
        QVERIFY(QTest::qWaitForWindowExposed(video.get()));
        video->showFullScreen();
        QTRY_COMPARE(video->geometry(), QRect(1920, 200, 1280, 1024));
        QVERIFY(!saysOutOfTheWay(*app, true, 1500));
        QVERIFY(petMapped());
    }
};

QTEST_MAIN(TestFullscreen)
#include "tst_fullscreen.moc"
