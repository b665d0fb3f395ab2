// SPDX-License-Identifier: MIT
// The real binary on GNOME Shell (headless, with XWayland) with our Shell extension enabled,
// as on a GNOME Wayland session where the user turned it on.
#include "appprocess.h"
#include "waylandsession.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestGnomeShell : public QObject {
    Q_OBJECT

    QTemporaryDir m_extensions;
    std::unique_ptr<WaylandSession> m_session;

    // The shell starts in the overview, where no window gets focus; a test-only extension
    // closes it once the shell is up, as a user would.
    QString overviewCloser() {
        const QString dir = m_extensions.filePath(QStringLiteral("close-overview@tamsel.test"));
        QDir().mkpath(dir);
        QFile metadata(dir + QStringLiteral("/metadata.json"));
        metadata.open(QIODevice::WriteOnly);
        metadata.write(R"({"uuid": "close-overview@tamsel.test", "name": "close overview",
                          "description": "test", "shell-version": ["43", "44"]})");
        QFile extension(dir + QStringLiteral("/extension.js"));
        extension.open(QIODevice::WriteOnly);
        extension.write(R"js(
const Main = imports.ui.main;
function init() {
    return {
        enable() {
            if (Main.layoutManager._startingUp)
                Main.layoutManager.connect('startup-complete', () => Main.overview.hide());
            else
                Main.overview.hide();
        },
        disable() {},
    };
}
)js");
        return dir;
    }

private Q_SLOTS:
    void initTestCase() {
        QString whyNot;
        m_session =
            WaylandSession::start(WaylandSession::Compositor::gnomeShell, &whyNot,
                                  {QStringLiteral(TAMSEL_SHELL_EXTENSION_DIR), overviewCloser()});
        if (!m_session)
            QSKIP(qPrintable(whyNot));
        m_session->useForX11Tools();
        // The extension is on the bus once the shell has loaded it.
        QDBusConnection bus =
            QDBusConnection::connectToBus(m_session->busAddress(), QStringLiteral("shell"));
        QTRY_VERIFY_WITH_TIMEOUT(
            bus.interface()->isServiceRegistered(QStringLiteral("org.tamsel.Shell")), 30000);
    }

    void nativeWindowSetsTheMoodThroughOurExtension() {
        AppProcess app(m_session->appEnvironment(QProcessEnvironment::systemEnvironment()));
        app.start();
        QVERIFY(app.waitForLine(QRegularExpression(QStringLiteral("^Platform.idle = gnome$")))
                    .hasMatch());
        QVERIFY2(app.waitForLine(
                        QRegularExpression(QStringLiteral("^Platform.frontApp = gnome-extension$")))
                     .hasMatch(),
                 qPrintable(app.lines().join(QLatin1Char('\n'))));
        QVERIFY(app.waitForLine(QRegularExpression(QStringLiteral("^PetPanel.firstFrame$")))
                    .hasMatch());

        QVERIFY(m_session->openNativeWindow(QStringLiteral("org.example.code")));
        QVERIFY2(
            app.waitForLine(QRegularExpression(QStringLiteral("^PetState.mood = coding$")), 20000)
                .hasMatch(),
            qPrintable(app.lines().join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestGnomeShell)
#include "tst_gnomeshell.moc"
