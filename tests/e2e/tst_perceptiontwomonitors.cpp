// SPDX-License-Identifier: MIT
// "Remember my day" on two monitors (scripts/with-dualhead): with the window in front on the
// second monitor, that monitor is what is sent, with the password manager beside the editor
// painted over; nothing of the primary monitor goes.
#include "perceptionscene.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>

using namespace PerceptionScene;

class TestPerceptionTwoMonitors : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theMonitorInFrontIsSent() {
        const QList<QScreen*> screens = QGuiApplication::screens();
        QCOMPARE(screens.size(), 2);
        const QRect second = screens.at(1)->geometry();
        TestBackend backend;
        QVERIFY(backend.isListening());
        backend.setFallback(TestBackend::answer(
            R"({"observation":{"observation":"Editing code","shouldNudge":false}})"));

        // On the primary, something that must not be sent at all.
        const auto primaryOnly =
            place(QStringLiteral("notes.md - Notes"), QByteArray("notes\0Notes\0", 12),
                  QRect(100, 100, 800, 600), Qt::yellow);
        const auto vault = place(
            QStringLiteral("Passwords.kdbx - KeePassXC"), QByteArray("keepassxc\0KeePassXC\0", 20),
            QRect(second.topLeft() + QPoint(700, 100), QSize(450, 300)), Qt::red);
        const auto editor =
            place(QStringLiteral("main.cpp - Code"), QByteArray("code\0Code\0", 10),
                  QRect(second.topLeft() + QPoint(20, 40), QSize(600, 800)), editorColor);
        for (QWidget* w : {primaryOnly.get(), vault.get(), editor.get()})
            QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(activateX11Window(*editor));
        QTest::qWait(1000);

        QSignalSpy received(&backend, &TestBackend::requestReceived);
        auto app = startLooking(backend, {});
        QVERIFY(app);
        const QString tick =
            app->waitForLine(QRegularExpression(QStringLiteral("^Perception.tick = .*$")), 40000)
                .captured();
        QVERIFY2(tick == QLatin1String("Perception.tick = sent"),
                 qPrintable(app->lines().join(QLatin1Char('\n'))));
        QVERIFY(received.count() > 0 || received.wait(10000));
        const QImage picture = sentPicture(backend);
        // The second monitor is 1280 pixels wide: sent as it is.
        QCOMPARE(picture.size(), second.size());
        picture.save(QDir::tempPath() + QStringLiteral("/tamsel-perception-second.png"));
        QVERIFY2(spread(picture, inPicture(vault->frameGeometry(), second, 1.0),
                        JpegFrame::maskColor) <= 16,
                 "the password manager shows");
        QVERIFY2(spread(picture,
                        inPicture(QRect(second.topLeft() + QPoint(60, 100), QSize(500, 600)),
                                  second, 1.0),
                        editorColor) <= 16,
                 "the editor is not in the picture");
    }
};

QTEST_MAIN(TestPerceptionTwoMonitors)
#include "tst_perceptiontwomonitors.moc"
