// SPDX-License-Identifier: MIT
// The real binary on KWin (headless, with XWayland), as on a KDE Plasma Wayland session.
#include "appprocess.h"
#include "platform/linux/kwinscript.h"
#include "platform/linux/kwinwindowstack.h"
#include "waylandsession.h"

#include <QDBusConnection>
#include <QTest>

namespace {

// Where XWayland's window manager framed the window called `title`: its client area on the
// desktop widened by the _NET_FRAME_EXTENTS KWin sets on it.
std::optional<QRect> x11Frame(const QString& title) {
    const QString id = waitForWindow(title, 20000);
    if (id.isEmpty())
        return std::nullopt;
    QHash<QString, int> info;
    const QString says = runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    for (const QString& line : says.split(QLatin1Char('\n')))
        info.insert(line.section(QLatin1Char(':'), 0, 0).trimmed(),
                    line.section(QLatin1Char(':'), 1).trimmed().toInt());
    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
    const QStringList extents =
        runTool(QStringLiteral("xprop"),
                {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")})
            .section(QLatin1Char('='), 1)
            .split(QLatin1Char(','));
    if (extents.size() != 4)
        return std::nullopt;
    const int left = extents[0].trimmed().toInt();
    const int right = extents[1].trimmed().toInt();
    const int top = extents[2].trimmed().toInt();
    const int bottom = extents[3].trimmed().toInt();
    return QRect(info.value(QStringLiteral("Absolute upper-left X")) - left,
                 info.value(QStringLiteral("Absolute upper-left Y")) - top,
                 info.value(QStringLiteral("Width")) + left + right,
                 info.value(QStringLiteral("Height")) + top + bottom);
}

} // namespace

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
        QVERIFY2(app.waitForLine(QRegularExpression(QStringLiteral("^Platform.windows = kwin$")))
                     .hasMatch(),
                 qPrintable(app.lines().join(QLatin1Char('\n'))));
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

    // Our script lists the windows shown, bottom to top, each framed where KWin framed it, and
    // named as the front application is: a password manager's window comes out as one.
    void scriptListsWhereTheWindowsAre() {
        const QString vaultTitle = QStringLiteral("Passwords.kdbx - KeePassXC");
        const QString editorTitle = QStringLiteral("main.cpp - Code");
        QVERIFY(m_session->launch({QStringLiteral("xmessage"), QStringLiteral("-name"),
                                   QStringLiteral("keepassxc"), QStringLiteral("-title"),
                                   vaultTitle, QStringLiteral("-geometry"),
                                   QStringLiteral("400x200+300+250"), QStringLiteral("vault")}));
        const std::optional<QRect> vault = x11Frame(vaultTitle);
        QVERIFY(m_session->launch({QStringLiteral("xmessage"), QStringLiteral("-name"),
                                   QStringLiteral("code"), QStringLiteral("-title"), editorTitle,
                                   QStringLiteral("-geometry"), QStringLiteral("700x500+800+150"),
                                   QStringLiteral("editor")}));
        const std::optional<QRect> editor = x11Frame(editorTitle);
        QVERIFY(vault && editor);

        QDBusConnection bus =
            QDBusConnection::connectToBus(m_session->busAddress(), QStringLiteral("list"));
        const auto stack = KWinWindowStack::create(bus);
        QVERIFY(stack);
        const KWinScript script(bus);
        QList<StackedWindow> windows;
        const auto index = [&](const QString& title) {
            for (qsizetype i = 0; i < windows.size(); ++i)
                if (windows.at(i).title == title)
                    return i;
            return qsizetype(-1);
        };
        QTRY_VERIFY_WITH_TIMEOUT(
            (windows = QCoro::waitFor(stack->windows()).value_or(QList<StackedWindow>()),
             index(vaultTitle) >= 0 && index(editorTitle) >= 0),
            10000);
        QCOMPARE(windows.at(index(vaultTitle)).frame, *vault);
        QCOMPARE(windows.at(index(editorTitle)).frame, *editor);
        QCOMPARE(windows.at(index(vaultTitle)).app.appId, QStringLiteral("keepassxc"));
        // The editor came last, on top, and has the focus.
        QVERIFY(index(editorTitle) > index(vaultTitle));
        QVERIFY(windows.at(index(editorTitle)).active);
        QVERIFY(!windows.at(index(vaultTitle)).active);

        // Moved, it is listed where it went.
        runTool(QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--name"), vaultTitle,
                 QStringLiteral("windowmove"), QStringLiteral("100"), QStringLiteral("600")});
        std::optional<QRect> moved;
        QTRY_VERIFY_WITH_TIMEOUT((moved = x11Frame(vaultTitle)) && *moved != *vault, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(
            (windows = QCoro::waitFor(stack->windows()).value_or(QList<StackedWindow>()),
             index(vaultTitle) >= 0 ? windows.at(index(vaultTitle)).frame : QRect()),
            *moved, 10000);
    }
};

QTEST_GUILESS_MAIN(TestKWin)
#include "tst_kwin.moc"
