// SPDX-License-Identifier: MIT
// The real binary on GNOME Shell (headless, with XWayland) with our Shell extension enabled,
// as on a GNOME Wayland session where the user turned it on.
#include "appprocess.h"
#include "waylandsession.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestGnomeShell : public QObject {
    Q_OBJECT

    QTemporaryDir m_extensions;
    std::unique_ptr<WaylandSession> m_session;

    // The shell starts in the overview, where no window gets focus; a test-only extension
    // closes it once the shell is up, as a user would, and moves the pointer on request
    // through a virtual pointer device, as a mouse would.
    QString testHelper() {
        const QString dir = m_extensions.filePath(QStringLiteral("test-helper@tamsel.test"));
        QDir().mkpath(dir);
        QFile metadata(dir + QStringLiteral("/metadata.json"));
        metadata.open(QIODevice::WriteOnly);
        metadata.write(R"({"uuid": "test-helper@tamsel.test", "name": "test helper",
                          "description": "test", "shell-version": ["43", "44"]})");
        QFile extension(dir + QStringLiteral("/extension.js"));
        extension.open(QIODevice::WriteOnly);
        extension.write(R"js(
const { Clutter, Gio, GLib } = imports.gi;
const Main = imports.ui.main;
const description = `<node><interface name="org.tamsel.Test">
  <method name="MovePointer">
    <arg type="d" direction="in" name="x"/><arg type="d" direction="in" name="y"/>
  </method>
</interface></node>`;
function init() {
    let object = null;
    let pointer = null;
    return {
        enable() {
            if (Main.layoutManager._startingUp)
                Main.layoutManager.connect('startup-complete', () => Main.overview.hide());
            else
                Main.overview.hide();
            pointer = Clutter.get_default_backend().get_default_seat()
                .create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE);
            object = Gio.DBusExportedObject.wrapJSObject(description, {
                MovePointer(x, y) {
                    pointer.notify_absolute_motion(GLib.get_monotonic_time(), x, y);
                },
            });
            object.export(Gio.DBus.session, '/org/tamsel/Test');
            Gio.bus_own_name_on_connection(Gio.DBus.session, 'org.tamsel.Test',
                Gio.BusNameOwnerFlags.NONE, null, null);
        },
        disable() {},
    };
}
)js");
        return dir;
    }

    void movePointer(QDBusConnection& bus, QPoint to) {
        const QDBusMessage reply =
            bus.call(QDBusMessage::createMethodCall(
                         QStringLiteral("org.tamsel.Test"), QStringLiteral("/org/tamsel/Test"),
                         QStringLiteral("org.tamsel.Test"), QStringLiteral("MovePointer"))
                     << double(to.x()) << double(to.y()));
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    }

private Q_SLOTS:
    void initTestCase() {
        QString whyNot;
        m_session =
            WaylandSession::start(WaylandSession::Compositor::gnomeShell, &whyNot,
                                  {QStringLiteral(TAMSEL_SHELL_EXTENSION_DIR), testHelper()});
        if (!m_session)
            QSKIP(qPrintable(whyNot));
        m_session->useForX11Tools();
        // The extension is on the bus once the shell has loaded it.
        QDBusConnection bus =
            QDBusConnection::connectToBus(m_session->busAddress(), QStringLiteral("shell"));
        QTRY_VERIFY_WITH_TIMEOUT(
            bus.interface()->isServiceRegistered(QStringLiteral("org.tamsel.Shell")), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(
            bus.interface()->isServiceRegistered(QStringLiteral("org.tamsel.Test")), 30000);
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

    void petLooksWhereTheExtensionSeesThePointer() {
        AppProcess app(m_session->appEnvironment(QProcessEnvironment::systemEnvironment()));
        app.start();
        QVERIFY2(
            app.waitForLine(QRegularExpression(QStringLiteral("^Platform.pointer = gnome-shell$")))
                .hasMatch(),
            qPrintable(app.lines().join(QLatin1Char('\n'))));
        QVERIFY(app.waitForLine(QRegularExpression(QStringLiteral("^PetPanel.firstFrame$")))
                    .hasMatch());
        std::optional<QPoint> pet;
        QTRY_VERIFY_WITH_TIMEOUT((pet = petWindowPosition()).has_value(), 5000);
        QDBusConnection bus =
            QDBusConnection::connectToBus(m_session->busAddress(), QStringLiteral("pointer"));

        // Onto the pet, 45 px right of its centre: its own window sees the pointer, and the
        // pet leans toward it (45 / 160).
        movePointer(bus, *pet + QPoint(65 + 45, 46));
        QVERIFY2(
            app.waitForLine(QRegularExpression(QStringLiteral("^PetState.gazeLean = 0.28125$")))
                .hasMatch(),
            qPrintable(app.lines().join(QLatin1Char('\n'))));
        // Off the pet, 40 px left of it: XWayland no longer sees the pointer, the extension
        // does, and the pet turns to look at it (-105 / 160).
        movePointer(bus, *pet + QPoint(-40, 46));
        QVERIFY2(
            app.waitForLine(QRegularExpression(QStringLiteral("^PetState.gazeLean = -0.65625$")))
                .hasMatch(),
            qPrintable(app.lines().join(QLatin1Char('\n'))));
        // Far away: the pet looks ahead again.
        movePointer(bus, QPoint(200, 700));
        QVERIFY(app.waitForLine(QRegularExpression(QStringLiteral("^PetState.gazeLean = 0$")))
                    .hasMatch());
    }
};

QTEST_GUILESS_MAIN(TestGnomeShell)
#include "tst_gnomeshell.moc"
