// SPDX-License-Identifier: MIT
#include "waylandsession.h"

#include "appprocess.h"
#include "testsupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t nobody = 65534;

bool waitFor(const std::function<bool()>& ready, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!ready()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

} // namespace

std::unique_ptr<WaylandSession> WaylandSession::start(Compositor compositor, QString* whyNot,
                                                      const QStringList& extensionDirs) {
    std::unique_ptr<WaylandSession> session(new WaylandSession(compositor));
    bool up = false;
    switch (compositor) {
    case Compositor::mutter:
    case Compositor::gnomeShell:
        up = session->startMutter(whyNot, extensionDirs);
        break;
    case Compositor::sway:
        up = session->startSway(whyNot);
        break;
    case Compositor::kwin:
        up = session->startKWin(whyNot);
        break;
    }
    return up ? std::move(session) : nullptr;
}

int WaylandSession::gnomeShellVersion() {
    if (QStandardPaths::findExecutable(QStringLiteral("gnome-shell")).isEmpty())
        return 0;
    const QRegularExpressionMatch version =
        QRegularExpression(QStringLiteral("GNOME Shell (\\d+)"))
            .match(runTool(QStringLiteral("gnome-shell"), {QStringLiteral("--version")}, 10000));
    return version.hasMatch() ? version.captured(1).toInt() : 0;
}

WaylandSession::WaylandSession(Compositor compositor)
    : m_compositor(compositor) {
    ::chmod(QFile::encodeName(m_runtime.path()).constData(), 0700);
}

WaylandSession::~WaylandSession() {
    for (QProcess* client : std::as_const(m_clients)) {
        stop(*client);
        delete client;
    }
    stop(m_server);
    stop(m_bus);
    stop(m_systemBus);
}

QProcessEnvironment WaylandSession::serverEnvironment() const {
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

bool WaylandSession::waitForServerLog(const QRegularExpression& line,
                                      QRegularExpressionMatch* match, const QString& name,
                                      QString* whyNot) {
    QByteArray log;
    waitFor(
        [&] {
            m_server.waitForReadyRead(50);
            log += m_server.readAll();
            *match = line.match(QString::fromUtf8(log));
            return match->hasMatch() || m_server.state() == QProcess::NotRunning;
        },
        30000);
    if (!match->hasMatch())
        *whyNot = name + QStringLiteral(" did not start: ") + QString::fromUtf8(log.right(600));
    return match->hasMatch();
}

bool WaylandSession::startMutter(QString* whyNot, const QStringList& extensionDirs) {
    const bool shell = m_compositor == Compositor::gnomeShell;
    const QString program = shell ? QStringLiteral("gnome-shell") : QStringLiteral("mutter");
    if (QStandardPaths::findExecutable(program).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("Xwayland")).isEmpty()) {
        *whyNot = QStringLiteral("%1 or Xwayland is not installed (apt-get install %1 xwayland)")
                      .arg(program);
        return false;
    }
    // The idle monitor (and the shell's extensions) answer on the session bus: a private one.
    if (!startPrivateBus(m_bus, &m_busAddress, whyNot))
        return false;
    auto env = serverEnvironment();
    if (shell) {
        // The shell also wants a system bus (for logind) and reads its settings from a key
        // file, so the extensions enabled here are the ones it loads.
        QString systemBus;
        if (!startPrivateBus(m_systemBus, &systemBus, whyNot))
            return false;
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), systemBus);
        env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
        env.insert(QStringLiteral("HOME"), m_runtime.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_runtime.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_runtime.filePath(QStringLiteral("data")));
        QStringList uuids;
        for (const QString& dir : extensionDirs) {
            const QString uuid = QFileInfo(dir).fileName();
            const QString target =
                m_runtime.filePath(QStringLiteral("data/gnome-shell/extensions/") + uuid);
            QDir().mkpath(target);
            for (const QString& file : QDir(dir).entryList(QDir::Files))
                QFile::copy(QDir(dir).filePath(file), target + QLatin1Char('/') + file);
            uuids << QStringLiteral("'%1'").arg(uuid);
        }
        QProcess gsettings;
        gsettings.setProcessEnvironment(env);
        gsettings.start(QStringLiteral("gsettings"),
                        {QStringLiteral("set"), QStringLiteral("org.gnome.shell"),
                         QStringLiteral("enabled-extensions"),
                         QLatin1Char('[') + uuids.join(QLatin1Char(',')) + QLatin1Char(']')});
        gsettings.waitForFinished(10000);
    }
    m_server.setProcessEnvironment(env);
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    m_server.start(program, {QStringLiteral("--headless"), QStringLiteral("--wayland"),
                             QStringLiteral("--virtual-monitor"), QStringLiteral("1920x1080"),
                             QStringLiteral("--wayland-display=tamsel-test")});
    QRegularExpressionMatch match;
    if (!waitForServerLog(QRegularExpression(QStringLiteral("public X11 display (:\\d+)")), &match,
                          program, whyNot))
        return false;
    m_x11Display = match.captured(1);
    m_waylandDisplay = m_runtime.filePath(QStringLiteral("tamsel-test"));
    const QStringList auth =
        QDir(m_runtime.path())
            .entryList({QStringLiteral(".mutter-Xwaylandauth.*")}, QDir::Files | QDir::Hidden);
    if (!auth.isEmpty())
        m_xauthority = m_runtime.filePath(auth.constFirst());
    return true;
}

bool WaylandSession::startKWin(QString* whyNot) {
    const QString kwin = QStandardPaths::findExecutable(QStringLiteral("kwin_wayland"));
    if (kwin.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("Xwayland")).isEmpty()) {
        *whyNot = QStringLiteral("kwin_wayland or Xwayland is not installed (apt-get install "
                                 "kwin-wayland xwayland)");
        return false;
    }
    if (!startPrivateBus(m_bus, &m_busAddress, whyNot))
        return false;
    // The installed binary carries a file capability that a container may refuse to run; a
    // plain copy has none.
    const QString copy = m_runtime.filePath(QStringLiteral("kwin_wayland"));
    QFile::copy(kwin, copy);
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString displayFile = m_runtime.filePath(QStringLiteral("display"));
    m_server.setProcessEnvironment(serverEnvironment());
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    // KWin starts the command given last once XWayland is up, with DISPLAY set.
    m_server.start(copy, {QStringLiteral("--virtual"), QStringLiteral("--xwayland"),
                          QStringLiteral("--width"), QStringLiteral("1920"),
                          QStringLiteral("--height"), QStringLiteral("1080"),
                          QStringLiteral("--socket"), QStringLiteral("tamsel-test"),
                          QStringLiteral("sh -c 'echo $DISPLAY > %1'").arg(displayFile)});
    QFile display(displayFile);
    waitFor([&] { return display.size() > 0 || m_server.state() == QProcess::NotRunning; }, 30000);
    if (!display.open(QIODevice::ReadOnly)) {
        *whyNot = QStringLiteral("kwin_wayland did not start: ") +
                  QString::fromUtf8(m_server.readAll().right(600));
        return false;
    }
    m_x11Display = QString::fromUtf8(display.readAll()).trimmed();
    m_waylandDisplay = m_runtime.filePath(QStringLiteral("tamsel-test"));
    return !m_x11Display.isEmpty();
}

bool WaylandSession::startSway(QString* whyNot) {
    if (QStandardPaths::findExecutable(QStringLiteral("sway")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("Xwayland")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("foot")).isEmpty()) {
        *whyNot = QStringLiteral("sway, Xwayland or foot is not installed (apt-get install sway "
                                 "xwayland foot)");
        return false;
    }
    const QByteArray runtime = QFile::encodeName(m_runtime.path());
    if (::geteuid() == 0 && ::chown(runtime.constData(), nobody, nobody) != 0) {
        *whyNot = QStringLiteral("cannot hand the runtime folder to nobody");
        return false;
    }
    QFile conf(m_runtime.filePath(QStringLiteral("sway.conf")));
    if (!conf.open(QIODevice::WriteOnly))
        return false;
    conf.write("xwayland enable\noutput HEADLESS-1 resolution 1920x1080\n");
    conf.close();

    m_server.setProcessChannelMode(QProcess::MergedChannels);
    const QStringList command =
        asNobody({QStringLiteral("sway"), QStringLiteral("-c"), conf.fileName()});
    m_server.start(command.constFirst(), command.mid(1));
    const QDir runtimeDir(m_runtime.path());
    if (!waitFor(
            [&] {
                return !runtimeDir.entryList({QStringLiteral("sway-ipc.*")}, QDir::System)
                            .isEmpty() ||
                       m_server.state() == QProcess::NotRunning;
            },
            15000) ||
        m_server.state() == QProcess::NotRunning) {
        *whyNot = QStringLiteral("sway did not start: ") +
                  QString::fromUtf8(m_server.readAll().right(600));
        return false;
    }
    m_waylandDisplay = m_runtime.filePath(QStringLiteral("wayland-1"));
    // XWayland's display number is known to sway's children only.
    const QString displayFile = m_runtime.filePath(QStringLiteral("display"));
    swaymsg({QStringLiteral("exec"), QStringLiteral("echo $DISPLAY > ") + displayFile});
    QFile display(displayFile);
    waitFor([&] { return display.size() > 0; }, 10000);
    if (!display.open(QIODevice::ReadOnly)) {
        *whyNot = QStringLiteral("sway started no XWayland");
        return false;
    }
    m_x11Display = QString::fromUtf8(display.readAll()).trimmed();
    // XWayland admits only the user who runs sway; the app and the X11 tools run as this one.
    const QString admitted = m_runtime.filePath(QStringLiteral("admitted"));
    const passwd* user = ::getpwuid(::geteuid());
    swaymsg({QStringLiteral("exec"),
             QStringLiteral("xhost +si:localuser:%1 > %2")
                 .arg(user ? QString::fromLocal8Bit(user->pw_name) : QStringLiteral("root"),
                      admitted)});
    QFile admittedFile(admitted);
    waitFor([&] { return admittedFile.size() > 0; }, 10000);
    return !m_x11Display.isEmpty();
}

QStringList WaylandSession::asNobody(const QStringList& command) const {
    QStringList wrapped;
    if (::geteuid() == 0)
        wrapped << QStringLiteral("setpriv") << QStringLiteral("--reuid=65534")
                << QStringLiteral("--regid=65534") << QStringLiteral("--clear-groups");
    // Started in the runtime folder, which `nobody` owns: the test's own folder may be in a
    // home only its owner can enter, and foot refuses to start where it cannot change to its
    // working directory.
    wrapped << QStringLiteral("env") << QStringLiteral("-i")
            << QStringLiteral("--chdir=") + m_runtime.path()
            << QStringLiteral("HOME=") + m_runtime.path()
            << QStringLiteral("XDG_RUNTIME_DIR=") + m_runtime.path()
            << QStringLiteral("PATH=/usr/bin:/bin") << QStringLiteral("WLR_BACKENDS=headless")
            << QStringLiteral("WLR_LIBINPUT_NO_DEVICES=1") << QStringLiteral("WLR_RENDERER=pixman");
    return wrapped + command;
}

QString WaylandSession::swaymsg(const QStringList& args) const {
    const QDir runtimeDir(m_runtime.path());
    const QStringList sockets = runtimeDir.entryList({QStringLiteral("sway-ipc.*")}, QDir::System);
    if (sockets.isEmpty())
        return {};
    const QStringList command =
        asNobody(QStringList{QStringLiteral("env"),
                             QStringLiteral("SWAYSOCK=") + runtimeDir.filePath(sockets.first()),
                             QStringLiteral("swaymsg")} +
                 args);
    return runTool(command.constFirst(), command.mid(1), 10000);
}

QProcessEnvironment WaylandSession::appEnvironment(QProcessEnvironment base) const {
    base.insert(QStringLiteral("WAYLAND_DISPLAY"), m_waylandDisplay);
    base.insert(QStringLiteral("DISPLAY"), m_x11Display);
    if (!m_xauthority.isEmpty())
        base.insert(QStringLiteral("XAUTHORITY"), m_xauthority);
    if (m_busAddress.isEmpty())
        base.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    else
        base.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
    base.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    return base;
}

void WaylandSession::useForX11Tools() const {
    qputenv("DISPLAY", m_x11Display.toUtf8());
    if (!m_xauthority.isEmpty())
        qputenv("XAUTHORITY", m_xauthority.toUtf8());
}

bool WaylandSession::launch(const QStringList& command) {
    if (m_compositor == Compositor::sway)
        return !swaymsg({QStringLiteral("exec"), command.join(QLatin1Char(' '))}).isEmpty();
    auto* client = new QProcess;
    client->setProcessEnvironment(appEnvironment(QProcessEnvironment::systemEnvironment()));
    client->start(command.constFirst(), command.mid(1));
    m_clients << client;
    return client->waitForStarted(5000);
}

bool WaylandSession::openNativeWindow(const QString& appId) {
    // foot runs a command of its own: nobody's login shell would end at once, and foot with it.
    if (m_compositor == Compositor::sway)
        return launch({QStringLiteral("foot"), QStringLiteral("--app-id"), appId,
                       QStringLiteral("sleep"), QStringLiteral("120")});
    const QString script = m_runtime.filePath(QStringLiteral("window.js"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QStringLiteral(R"js(
imports.gi.versions.Gtk = '4.0';
const { Gio, Gtk } = imports.gi;
const app = new Gtk.Application({ application_id: '%1',
                                  flags: Gio.ApplicationFlags.NON_UNIQUE });
app.connect('activate', () => {
    const window = new Gtk.ApplicationWindow({ application: app, title: 'main.cpp' });
    window.present();
});
app.run([]);
)js")
                   .arg(appId)
                   .toUtf8());
    file.close();
    auto* client = new QProcess;
    auto env = appEnvironment(QProcessEnvironment::systemEnvironment());
    env.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("wayland"));
    client->setProcessEnvironment(env);
    client->start(QStringLiteral("gjs"), {script});
    m_clients << client;
    return client->waitForStarted(5000);
}
