// SPDX-License-Identifier: MIT
// "Remember my day" on an X11 desktop (Xvfb, openbox, picom): an editor in front, and beside
// or behind it a password manager, a never-watch app, a Firefox private window (as Firefox
// ESR titles it), and a real Chromium incognito window where Chromium is installed. The
// stand-in backend decodes the JPEG it receives: every private window is one flat colour,
// frame included; the editor's pixels are there.
#include "perceptionscene.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>

#include <unistd.h>

using namespace PerceptionScene;

namespace {

// A browser process that is ended with the test.
struct Browser {
    QProcess process;
    ~Browser() {
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(3000);
    }
};

// The client area of the window called `title` once it is shown, after moving it there.
std::optional<QRect> moveWindow(const QString& title, QRect to) {
    const QString id = waitForWindow(title, 60000);
    if (id.isEmpty())
        return std::nullopt;
    runTool(QStringLiteral("xdotool"), {QStringLiteral("windowsize"), QStringLiteral("--sync"), id,
                                        QString::number(to.width()), QString::number(to.height())});
    runTool(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QStringLiteral("--sync"), id,
                                        QString::number(to.x()), QString::number(to.y())});
    QTest::qWait(500);
    const QString shell = runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"),
                                                              QStringLiteral("--shell"), id});
    QHash<QString, int> values;
    for (const QString& line : shell.split(QLatin1Char('\n')))
        values.insert(line.section(QLatin1Char('='), 0, 0),
                      line.section(QLatin1Char('='), 1).toInt());
    return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                 values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
}

} // namespace

class TestPerception : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void privateWindowsAreFlatTheEditorIsThere() {
        TestBackend backend;
        QVERIFY(backend.isListening());
        backend.setFallback(TestBackend::answer(
            R"({"observation":{"observation":"Editing code","shouldNudge":false}})"));
        const QRect display = QGuiApplication::primaryScreen()->geometry();

        // Real Chromium, incognito, where it is installed: its title and window class say
        // nothing of it.
        Browser chromium;
        std::optional<QRect> incognito;
        const QString program = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (!program.isEmpty()) {
            QStringList flags = {QStringLiteral("--no-first-run"),
                                 QStringLiteral("--no-default-browser-check"),
                                 QStringLiteral("--password-store=basic"),
                                 QStringLiteral("--disable-gpu"),
                                 QStringLiteral("--disable-background-networking"),
                                 QStringLiteral("--disable-component-update"),
                                 QStringLiteral("--incognito")};
            if (::geteuid() == 0)
                flags << QStringLiteral("--no-sandbox");
            chromium.process.start(
                program,
                flags << QStringLiteral(
                    "data:text/html,<title>Incognito shopping</title><body bgcolor=orange>"));
            incognito =
                moveWindow(QStringLiteral("Incognito shopping"), QRect(1400, 640, 520, 400));
            QVERIFY(incognito);
        }

        const auto vault =
            place(QStringLiteral("Passwords.kdbx - KeePassXC"),
                  QByteArray("keepassxc\0KeePassXC\0", 20), QRect(1100, 40, 700, 250), Qt::red);
        const auto chat = place(QStringLiteral("Signal"), QByteArray("signal\0Signal\0", 14),
                                QRect(1100, 360, 700, 200), Qt::blue);
        // Firefox ESR 153 titles a private window's page "<page> — Mozilla Firefox Private
        // Browsing", class "Navigator", "firefox-esr".
        const auto privateBrowsing = place(
            QStringLiteral("Online banking \u2014 Mozilla Firefox Private Browsing"),
            QByteArray("Navigator\0firefox-esr\0", 22), QRect(850, 640, 500, 380), Qt::magenta);
        const auto editor = place(QStringLiteral("main.cpp - Code"), QByteArray("code\0Code\0", 10),
                                  QRect(20, 40, 1000, 900), editorColor);
        for (QWidget* w : {vault.get(), chat.get(), privateBrowsing.get(), editor.get()})
            QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(activateX11Window(*editor));
        // Drawn at their sizes before the test waits on the app without an event loop.
        QTest::qWait(1000);

        QSignalSpy received(&backend, &TestBackend::requestReceived);
        auto app = startLooking(backend, {QStringLiteral("signal")});
        QVERIFY(app);
        const QString tick =
            app->waitForLine(QRegularExpression(QStringLiteral("^Perception.tick = .*$")), 40000)
                .captured();
        QVERIFY2(tick == QLatin1String("Perception.tick = sent"),
                 qPrintable(app->lines().join(QLatin1Char('\n'))));
        const bool arrived = received.count() > 0 || received.wait(40000);
        app->waitForLine(QRegularExpression(QStringLiteral("^Backend .*$")), 1000);
        QVERIFY2(arrived, qPrintable(app->lines().join(QLatin1Char('\n'))));
        const QImage picture = sentPicture(backend);
        QVERIFY(!picture.isNull());
        const double scale = double(picture.width()) / display.width();
        QCOMPARE(picture.size(), QSize(1280, 720));
        picture.save(QDir::tempPath() + QStringLiteral("/tamsel-perception-sent.png"));

        // Each private window's frame, title bar included, is one flat colour.
        for (QWidget* w : {vault.get(), chat.get(), privateBrowsing.get()}) {
            const QRect frame = w->frameGeometry();
            QVERIFY2(frame.height() > w->geometry().height(), "no window manager frame");
            const int noise =
                spread(picture, inPicture(frame, display, scale), JpegFrame::maskColor);
            QVERIFY2(noise <= 16, qPrintable(w->windowTitle() + QStringLiteral(": %1").arg(noise)));
        }
        if (incognito) {
            const int noise =
                spread(picture, inPicture(*incognito, display, scale), JpegFrame::maskColor);
            QVERIFY2(noise <= 16, qPrintable(QStringLiteral("incognito: %1").arg(noise)));
        }
        // The editor, where no private window overlaps it, is as it was.
        const QRect editorOnly(100, 100, 600, 500);
        QVERIFY2(spread(picture, inPicture(editorOnly, display, scale), editorColor) <= 16,
                 "the editor is not in the picture");
    }
};

QTEST_MAIN(TestPerception)
#include "tst_perception.moc"
