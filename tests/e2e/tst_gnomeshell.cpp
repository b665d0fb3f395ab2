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

    int m_overheard = 0;

    QTemporaryDir m_extensions;
    std::unique_ptr<WaylandSession> m_session;

    // The shell starts in the overview, where no window gets focus; a test-only extension
    // closes it once the shell is up, as a user would, and moves the pointer on request
    // through a virtual pointer device, as a mouse would. It takes the form its shell loads,
    // as ours does: a legacy script before GNOME Shell 45, an ES module from 45 on.
    QString testHelper(int shellVersion) {
        const QString dir = m_extensions.filePath(QStringLiteral("test-helper@tamsel.test"));
        QDir().mkpath(dir);
        QFile metadata(dir + QStringLiteral("/metadata.json"));
        metadata.open(QIODevice::WriteOnly);
        metadata.write(QStringLiteral(R"({"uuid": "test-helper@tamsel.test", "name": "test helper",
                          "description": "test", "shell-version": ["%1"]})")
                           .arg(shellVersion)
                           .toUtf8());
        const QByteArray legacy = R"js(
const { Clutter, Gio, GLib } = imports.gi;
const Main = imports.ui.main;
)js";
        const QByteArray modules = R"js(
import Clutter from 'gi://Clutter';
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';
)js";
        const QByteArray helper = R"js(
const description = `<node><interface name="org.tamsel.Test">
  <method name="MovePointer">
    <arg type="d" direction="in" name="x"/><arg type="d" direction="in" name="y"/>
  </method>
</interface></node>`;
class TestHelper {
    enable() {
        if (Main.layoutManager._startingUp)
            Main.layoutManager.connect('startup-complete', () => Main.overview.hide());
        else
            Main.overview.hide();
        // Newer shells reach the backend through the stage's context, older ones through Clutter.
        const backend = global.stage.context?.get_backend() ?? Clutter.get_default_backend();
        const pointer = backend.get_default_seat()
            .create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE);
        this._object = Gio.DBusExportedObject.wrapJSObject(description, {
            MovePointer(x, y) {
                pointer.notify_absolute_motion(GLib.get_monotonic_time(), x, y);
            },
        });
        this._object.export(Gio.DBus.session, '/org/tamsel/Test');
        Gio.bus_own_name_on_connection(Gio.DBus.session, 'org.tamsel.Test',
            Gio.BusNameOwnerFlags.NONE, null, null);
    }
    disable() {}
}
)js";
        QFile extension(dir + QStringLiteral("/extension.js"));
        extension.open(QIODevice::WriteOnly);
        if (shellVersion >= 45)
            extension.write(modules + helper + R"js(
export default class extends Extension {
    enable() {
        // Held, or the collector takes the helper and its exported object goes with it.
        this._helper = new TestHelper();
        this._helper.enable();
    }
    disable() {}
}
)js");
        else
            extension.write(legacy + helper + "function init() { return new TestHelper(); }\n");
        return dir;
    }

    void movePointer(QDBusConnection& bus, QPoint to) {
        const QDBusMessage reply =
            bus.call(QDBusMessage::createMethodCall(
                         QStringLiteral("org.tamsel.Test"), QStringLiteral("/org/tamsel/Test"),
                         QStringLiteral("org.tamsel.Test"), QStringLiteral("MovePointer"))
                     << double(to.x()) << double(to.y()));
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
    }

    // Everything a caller other than the running Tamsel asks of our extension is refused.
    void expectRefused(QDBusConnection& bus) {
        for (const QString& method : {QStringLiteral("FocusedWindow"), QStringLiteral("Pointer")}) {
            const QDBusMessage reply = bus.call(QDBusMessage::createMethodCall(
                QStringLiteral("org.tamsel.Shell"), QStringLiteral("/org/tamsel/Shell"),
                QStringLiteral("org.tamsel.Shell"), method));
            QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
            QCOMPARE(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
        }
    }

public Q_SLOTS:
    void overheard() { ++m_overheard; }

private Q_SLOTS:
    void initTestCase() {
        const int shellVersion = WaylandSession::gnomeShellVersion();
        // The build makes our extension in both forms (tamsel@tamsel.org under 43/ and 45/).
        const QString ours = QStringLiteral(TAMSEL_SHELL_EXTENSIONS_DIR "/%1/tamsel@tamsel.org")
                                 .arg(shellVersion >= 45 ? 45 : 43);
        QString whyNot;
        m_session = WaylandSession::start(WaylandSession::Compositor::gnomeShell, &whyNot,
                                          {ours, testHelper(shellVersion)});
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

    // A window title can name a private window: another client of the bus gets nothing, while
    // Tamsel is away or running, and is not told when the focus moves.
    void foreignCallerGetsNothing() {
        QDBusConnection bus =
            QDBusConnection::connectToBus(m_session->busAddress(), QStringLiteral("foreign"));
        m_overheard = 0;
        QVERIFY(bus.connect(QString(), QStringLiteral("/org/tamsel/Shell"),
                            QStringLiteral("org.tamsel.Shell"), QStringLiteral("FocusChanged"),
                            this, SLOT(overheard())));
        expectRefused(bus);
        if (QTest::currentTestFailed())
            return;

        AppProcess app(m_session->appEnvironment(QProcessEnvironment::systemEnvironment()));
        app.start();
        QVERIFY2(app.waitForLine(
                        QRegularExpression(QStringLiteral("^Platform.frontApp = gnome-extension$")))
                     .hasMatch(),
                 qPrintable(app.lines().join(QLatin1Char('\n'))));
        QVERIFY(app.waitForLine(QRegularExpression(QStringLiteral("^CommandService.name = ")))
                    .hasMatch());
        expectRefused(bus);
        if (QTest::currentTestFailed())
            return;

        // Tamsel still hears the focus move to a new window.
        QVERIFY(m_session->openNativeWindow(QStringLiteral("org.example.code")));
        QVERIFY2(
            app.waitForLine(QRegularExpression(QStringLiteral("^PetState.mood = coding$")), 20000)
                .hasMatch(),
            qPrintable(app.lines().join(QLatin1Char('\n'))));
        QTest::qWait(500);
        QCOMPARE(m_overheard, 0);
    }
};

QTEST_GUILESS_MAIN(TestGnomeShell)
#include "tst_gnomeshell.moc"
