// SPDX-License-Identifier: MIT
// The real binary on GNOME Shell (headless, with XWayland) with our Shell extension enabled,
// as on a GNOME Wayland session where the user turned it on.
#include "appprocess.h"
#include "platform/jpegframe.h"
#include "platform/qsettingsstore.h"
#include "testbackend.h"
#include "waylandsession.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestGnomeShell : public QObject {
    Q_OBJECT

    int m_overheard = 0;

    QTemporaryDir m_extensions;
    QTemporaryDir m_shots;
    std::unique_ptr<WaylandSession> m_session;

    // The shell starts in the overview, where no window gets focus; a test-only extension
    // closes it once the shell is up, as a user would, moves the pointer on request through a
    // virtual pointer device, as a mouse would, and brings a window to the front, as a click
    // on it would. It also stands in for the desktop
    // portal's Screenshot (none runs here): it takes the shell's own picture of the whole
    // desktop, as GNOME's portal does, and keeps a copy in `m_shots` for the test to compare.
    // It takes the form its shell loads, as ours does: a legacy script before GNOME Shell 45,
    // an ES module from 45 on.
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
const { Clutter, Gio, GLib, Shell } = imports.gi;
const Main = imports.ui.main;
)js";
        const QByteArray modules = R"js(
import Clutter from 'gi://Clutter';
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import Shell from 'gi://Shell';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';
)js";
        const QByteArray helper = QStringLiteral(R"js(
const description = `<node><interface name="org.tamsel.Test">
  <method name="MovePointer">
    <arg type="d" direction="in" name="x"/><arg type="d" direction="in" name="y"/>
  </method>
  <method name="Activate">
    <arg type="s" direction="in" name="appId"/>
  </method>
</interface></node>`;
const portalDescription = `<node><interface name="org.freedesktop.portal.Screenshot">
  <method name="Screenshot">
    <arg type="s" direction="in" name="parent_window"/>
    <arg type="a{sv}" direction="in" name="options"/>
    <arg type="o" direction="out" name="handle"/>
  </method>
</interface></node>`;
let shots = 0;
const portal = {
    ScreenshotAsync([_parent, options], invocation) {
        const sender = invocation.get_sender();
        const request = '/org/freedesktop/portal/desktop/request/' +
            sender.slice(1).replace(/\./g, '_') + '/' + options.handle_token.unpack();
        invocation.return_value(new GLib.Variant('(o)', [request]));
        const file = Gio.File.new_for_path(`%1/shot-${++shots}.png`);
        const stream = file.replace(null, false, Gio.FileCreateFlags.NONE, null);
        new Shell.Screenshot().screenshot(false, stream, (shooter, result) => {
            shooter.screenshot_finish(result);
            stream.close(null);
            file.copy(Gio.File.new_for_path(`%1/desktop-${shots}.png`),
                Gio.FileCopyFlags.OVERWRITE, null, null);
            Gio.DBus.session.emit_signal(sender, request, 'org.freedesktop.portal.Request',
                'Response', new GLib.Variant('(ua{sv})',
                    [0, {uri: new GLib.Variant('s', file.get_uri())}]));
        });
    },
};)js")
                                      .arg(m_shots.path())
                                      .toUtf8() +
                                  R"js(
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
            Activate(appId) {
                const window = global.get_window_actors().map(actor => actor.meta_window)
                    .find(w => w.get_gtk_application_id() === appId);
                if (window)
                    Main.activateWindow(window);
            },
        });
        this._object.export(Gio.DBus.session, '/org/tamsel/Test');
        Gio.bus_own_name_on_connection(Gio.DBus.session, 'org.tamsel.Test',
            Gio.BusNameOwnerFlags.NONE, null, null);
        this._portal = Gio.DBusExportedObject.wrapJSObject(portalDescription, portal);
        this._portal.export(Gio.DBus.session, '/org/freedesktop/portal/desktop');
        Gio.bus_own_name_on_connection(Gio.DBus.session, 'org.freedesktop.portal.Desktop',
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

    void activate(const QString& appId) {
        QDBusConnection bus =
            QDBusConnection::connectToBus(m_session->busAddress(), QStringLiteral("activate"));
        const QDBusMessage reply =
            bus.call(QDBusMessage::createMethodCall(
                         QStringLiteral("org.tamsel.Test"), QStringLiteral("/org/tamsel/Test"),
                         QStringLiteral("org.tamsel.Test"), QStringLiteral("Activate"))
                     << appId);
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
    }

    static bool close(QColor a, QColor b, int within) {
        return std::abs(a.red() - b.red()) < within && std::abs(a.green() - b.green()) < within &&
               std::abs(a.blue() - b.blue()) < within;
    }

    // A native GTK 4 window of the application `appId`, filled with `color`.
    bool openColouredWindow(const QString& appId, QColor color, QSize size) {
        const QString script = m_extensions.filePath(QStringLiteral("coloured.js"));
        QFile file(script);
        if (!file.exists()) {
            if (!file.open(QIODevice::WriteOnly))
                return false;
            file.write(R"js(
imports.gi.versions.Gtk = '4.0';
imports.gi.versions.Gdk = '4.0';
const { Gdk, Gio, Gtk } = imports.gi;
const [appId, color, width, height] = ARGV;
const app = new Gtk.Application({ application_id: appId,
                                  flags: Gio.ApplicationFlags.NON_UNIQUE });
app.connect('activate', () => {
    const css = new Gtk.CssProvider();
    const text = `window, window.background { background: ${color}; }`;
    if (css.load_from_string)
        css.load_from_string(text);
    else
        css.load_from_data(text, -1);
    Gtk.StyleContext.add_provider_for_display(Gdk.Display.get_default(), css, 800);
    const window = new Gtk.ApplicationWindow({ application: app, title: appId,
        default_width: Number(width), default_height: Number(height) });
    window.present();
});
app.run([]);
)js");
            file.close();
        }
        return m_session->launch({QStringLiteral("gjs"), script, appId, color.name(),
                                  QString::number(size.width()), QString::number(size.height())});
    }

    // Everything a caller other than the running Tamsel asks of our extension is refused.
    void expectRefused(QDBusConnection& bus) {
        for (const QString& method : {QStringLiteral("FocusedWindow"), QStringLiteral("Pointer"),
                                      QStringLiteral("Windows")}) {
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

    // A password manager beside the editor: the shell tells where it lies, and it is painted
    // over in the picture the backend receives, while the editor is there.
    void privateWindowIsPaintedOver() {
        const QColor vaultColor(200, 30, 30);
        const QColor editorColor(34, 170, 68);
        // Wider and lower than the editor, so that some of it shows wherever the shell puts
        // them (GNOME Shell 48 centres both, the editor in front).
        QVERIFY(openColouredWindow(QStringLiteral("org.keepassxc.KeePassXC"), vaultColor,
                                   QSize(1000, 260)));
        QVERIFY(
            openColouredWindow(QStringLiteral("org.example.code"), editorColor, QSize(700, 760)));
        QTest::qWait(2000);
        // A shell may keep the focus on the first window when the second opens unasked.
        activate(QStringLiteral("org.example.code"));
        if (QTest::currentTestFailed())
            return;
        QTest::qWait(500);

        TestBackend backend;
        QVERIFY(backend.isListening());
        backend.setFallback(TestBackend::answer(
            R"({"observation":{"observation":"Editing code","shouldNudge":false}})"));
        QSettingsStore().setValue(QStringLiteral("quib.perception.enabled"), true);
        auto env = m_session->appEnvironment(QProcessEnvironment::systemEnvironment());
        env.insert(QStringLiteral("TAMSEL_BACKEND_URL"), backend.baseUrl());
        env.insert(QStringLiteral("TAMSEL_BACKEND_KEY"),
                   QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoiYW5vbiJ9.ZTJl"));
        env.insert(QStringLiteral("TAMSEL_BACKEND_SECRET"),
                   QStringLiteral("0123456789abcdef0123456789abcdef01234567"));
        QSignalSpy received(&backend, &TestBackend::requestReceived);
        AppProcess app(env);
        app.start();
        QVERIFY2(
            app.waitForLine(QRegularExpression(QStringLiteral("^Platform.windows = gnome-shell$")))
                .hasMatch(),
            qPrintable(app.lines().join(QLatin1Char('\n'))));
        // The first look comes 12 s after the start; the shell's picture can take long on a
        // loaded machine.
        const QString tick =
            app.waitForLine(QRegularExpression(QStringLiteral("^Perception.tick = .*$")), 70000)
                .captured();
        QVERIFY2(tick == QLatin1String("Perception.tick = sent"),
                 qPrintable(app.lines().join(QLatin1Char('\n'))));
        QVERIFY(received.count() > 0 || received.wait(40000));

        // The desktop as the portal saw it: the password manager shows, not covered.
        const QImage desktop(m_shots.filePath(QStringLiteral("desktop-1.png")));
        QCOMPARE(desktop.size(), QSize(1920, 1080));
        QRect vault;
        for (int y = 0; y < desktop.height(); y += 2)
            for (int x = 0; x < desktop.width(); x += 2)
                if (close(desktop.pixelColor(x, y), vaultColor, 4))
                    vault |= QRect(x, y, 1, 1);
        QVERIFY2(vault.width() > 300 && vault.height() > 200,
                 qPrintable(QStringLiteral("password manager seen at %1,%2 %3x%4")
                                .arg(vault.x())
                                .arg(vault.y())
                                .arg(vault.width())
                                .arg(vault.height())));

        const QJsonObject body = QJsonDocument::fromJson(backend.requests().first().body).object();
        const QImage sent = QImage::fromData(
            QByteArray::fromBase64(body.value(QStringLiteral("image")).toString().toLatin1()),
            "JPEG");
        QCOMPARE(sent.size(), QSize(1280, 720));
        desktop.save(QDir::tempPath() + QStringLiteral("/tamsel-gnomeshell-desktop.png"));
        sent.save(QDir::tempPath() + QStringLiteral("/tamsel-gnomeshell-sent.png"));
        // Over the password manager, one JPEG block in from each edge: the mask's flat colour.
        const double scale = 1280.0 / 1920.0;
        const QRect inside(int(vault.x() * scale) + 8, int(vault.y() * scale) + 8,
                           int(vault.width() * scale) - 16, int(vault.height() * scale) - 16);
        int vaultSpread = 0;
        int editorPixels = 0;
        for (int y = 0; y < sent.height(); ++y)
            for (int x = 0; x < sent.width(); ++x) {
                const QColor c = sent.pixelColor(x, y);
                if (inside.contains(x, y))
                    vaultSpread =
                        std::max({vaultSpread, std::abs(c.red() - JpegFrame::maskColor.red()),
                                  std::abs(c.green() - JpegFrame::maskColor.green()),
                                  std::abs(c.blue() - JpegFrame::maskColor.blue())});
                editorPixels += close(c, editorColor, 16);
            }
        QVERIFY2(vaultSpread <= 16, qPrintable(QString::number(vaultSpread)));
        QVERIFY2(editorPixels > 100000, qPrintable(QString::number(editorPixels)));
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
