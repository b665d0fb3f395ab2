// SPDX-License-Identifier: MIT
// The real binary on a real X server with a window manager and a compositor.
#include "appprocess.h"
#include "x11testwindow.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <csignal>

class TestApp : public QObject {
    Q_OBJECT

private:
    QProcessEnvironment freshEnvironment() {
        auto env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QUIB_INSTANCE"));
        return env;
    }
    // Waits for a line matching `pattern`, wherever it comes, and answers its index (-1: none).
    static qsizetype indexOfLine(AppProcess& app, const QRegularExpression& pattern) {
        const auto find = [&app, &pattern]() -> qsizetype {
            const QStringList lines = app.lines();
            for (qsizetype i = 0; i < lines.size(); ++i)
                if (pattern.match(lines.at(i)).hasMatch())
                    return i;
            return -1;
        };
        QDeadlineTimer deadline(10000);
        while (find() < 0 && !deadline.hasExpired())
            app.waitForLine(pattern, 200);
        return find();
    }
    static QString panelWindowId() {
        return runTool(
                   QStringLiteral("xdotool"),
                   {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Quib$")})
            .section(QLatin1Char('\n'), 0, 0);
    }

private Q_SLOTS:

    void panelAppearsTopRightAboveAndOutOfTheTaskbar() {
        AppProcess app(freshEnvironment());
        app.start();
        QVERIFY(app.waitForLine(QRegularExpression(QStringLiteral("^PetPanel.firstFrame$")))
                    .hasMatch());
        const qsizetype firstFrame = app.lines().indexOf(QStringLiteral("PetPanel.firstFrame"));
        // What the pet's first frame does not need comes after it: the greeting in the
        // bubble's own window beside the pet, and the tray icon.
        for (const QString& after : {QStringLiteral("^PetState.bubble = hi! i'm Quib"),
                                     QStringLiteral("^CatView.bubbleWindow = QRect"),
                                     QStringLiteral("^StatusItem.available = ")})
            QVERIFY2(indexOfLine(app, QRegularExpression(after)) > firstFrame, qPrintable(after));
        QString id;
        QTRY_VERIFY_WITH_TIMEOUT(!(id = panelWindowId()).isEmpty(), 5000);

        const QString info = runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(
            info.contains(
                QStringLiteral("Absolute upper-left X:  %1").arg(available.right() + 1 - 130 - 20)),
            qPrintable(info));
        QVERIFY2(
            info.contains(QStringLiteral("Absolute upper-left Y:  %1").arg(available.top() + 8)),
            qPrintable(info));
        QVERIFY(info.contains(QStringLiteral("Width: 130")));
        QVERIFY(info.contains(QStringLiteral("Height: 92")));

        QString states;
        QTRY_VERIFY_WITH_TIMEOUT(
            (states = runTool(QStringLiteral("xprop"),
                              {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_STATE"),
                               QStringLiteral("_NET_WM_DESKTOP")}))
                .contains(QStringLiteral("_NET_WM_STATE_ABOVE")),
            5000);
        QVERIFY2(states.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")), qPrintable(states));
        QVERIFY2(states.contains(QStringLiteral("_NET_WM_STATE_SKIP_PAGER")), qPrintable(states));
        QVERIFY2(states.contains(QStringLiteral("4294967295")), qPrintable(states));
    }

    void frontApplicationSetsTheMood() {
        AppProcess app(freshEnvironment());
        app.start();
        QVERIFY(app.waitForLine(QRegularExpression(QStringLiteral("^PetPanel.firstFrame$")))
                    .hasMatch());
        const auto editor =
            showX11Window(QStringLiteral("main.cpp - Code"), QByteArray("code\0Code\0", 10));
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        QVERIFY(activateX11Window(*editor));
        QVERIFY(app.waitForLine(QRegularExpression(QStringLiteral("^PetState.mood = coding$")))
                    .hasMatch());
        // The switch is announced with one of the mood's captions.
        QVERIFY(app.waitForLine(QRegularExpression(QStringLiteral(
                                    "^PetState.bubble = (locked in|shipping|tippy)")))
                    .hasMatch());
    }

    void aRealPointerPatsAndDragsThePet() {
        AppProcess app(freshEnvironment());
        app.start();
        QVERIFY(app.waitForLine(QRegularExpression(QStringLiteral("^PetPanel.firstFrame$")))
                    .hasMatch());
        QString id;
        QTRY_VERIFY_WITH_TIMEOUT(!(id = panelWindowId()).isEmpty(), 5000);
        const auto xdotool = [](const QStringList& args) {
            runTool(QStringLiteral("xdotool"), args);
        };
        // A click on the pet pats it.
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), id, QStringLiteral("65"),
                 QStringLiteral("60"), QStringLiteral("click"), QStringLiteral("1")});
        QVERIFY(app.waitForLine(QRegularExpression(QStringLiteral("^PetState.patPulse = 1$")))
                    .hasMatch());
        // Pressed, moved in a dozen steps and released, it follows the pointer while the
        // button is down: the drag takes hold at the first step, and the eleven after it
        // carry the pet.
        QStringList drag{
            QStringLiteral("mousemove"), QStringLiteral("--window"), id,
            QStringLiteral("65"),        QStringLiteral("60"),       QStringLiteral("mousedown"),
            QStringLiteral("1")};
        for (int i = 0; i < 12; ++i)
            drag << QStringLiteral("sleep") << QStringLiteral("0.03")
                 << QStringLiteral("mousemove_relative") << QStringLiteral("--")
                 << QStringLiteral("-25") << QStringLiteral("20");
        drag << QStringLiteral("sleep") << QStringLiteral("0.1") << QStringLiteral("mouseup")
             << QStringLiteral("1");
        const QString before = runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
        xdotool(drag);
        const auto upperLeft = [](const QString& info) {
            const auto x = QRegularExpression(QStringLiteral("Absolute upper-left X: +(-?\\d+)"))
                               .match(info)
                               .captured(1)
                               .toInt();
            const auto y = QRegularExpression(QStringLiteral("Absolute upper-left Y: +(-?\\d+)"))
                               .match(info)
                               .captured(1)
                               .toInt();
            return QPoint(x, y);
        };
        QVERIFY(
            app.waitForLine(QRegularExpression(QStringLiteral("^PetPanel.origin = "))).hasMatch());
        const QPoint moved =
            upperLeft(runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id})) -
            upperLeft(before);
        QVERIFY2(moved == QPoint(-275, 220),
                 qPrintable(QStringLiteral("moved by %1, %2").arg(moved.x()).arg(moved.y())));
    }

    void secondCopyExitsAtOnce() {
        AppProcess first(freshEnvironment());
        first.start();
        QVERIFY(first.waitForLine(QRegularExpression(QStringLiteral("^PetPanel.firstFrame$")))
                    .hasMatch());

        AppProcess second(freshEnvironment());
        second.start();
        QVERIFY(second.waitForExit(3000));
        QCOMPARE(second.process().exitCode(), 0);
        QVERIFY(!second.lines().contains(QStringLiteral("PetPanel.firstFrame")));

        // QUIB_INSTANCE lets another copy run.
        auto env = freshEnvironment();
        env.insert(QStringLiteral("QUIB_INSTANCE"), QString());
        AppProcess third(env);
        third.start();
        QVERIFY(third.waitForLine(QRegularExpression(QStringLiteral("^PetPanel.firstFrame$")))
                    .hasMatch());
    }

    // A logout, `kill` or Ctrl+C ends the run through the event loop, so everything held is
    // saved on the way out as when the user quits.
    void quitSignalsEndTheRunTheOrdinaryWay_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void quitSignalsEndTheRunTheOrdinaryWay() {
        QFETCH(int, signalNumber);
        AppProcess app(freshEnvironment());
        app.start();
        QVERIFY(app.waitForLine(QRegularExpression(QStringLiteral("^PetPanel.firstFrame$")))
                    .hasMatch());
        QCOMPARE(::kill(static_cast<pid_t>(app.process().processId()), signalNumber), 0);
        QVERIFY(app.waitForExit(5000));
        QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.process().exitCode(), 0);
    }

    void crashedCopyDoesNotBlockANewStart() {
        {
            AppProcess crashed(freshEnvironment());
            crashed.start();
            QVERIFY(crashed.waitForLine(QRegularExpression(QStringLiteral("^PetPanel.firstFrame$")))
                        .hasMatch());
            crashed.process().kill();
            crashed.waitForExit(3000);
        }
        AppProcess next(freshEnvironment());
        next.start();
        QVERIFY(next.waitForLine(QRegularExpression(QStringLiteral("^PetPanel.firstFrame$")))
                    .hasMatch());
    }
};

QTEST_MAIN(TestApp)
#include "tst_app.moc"
