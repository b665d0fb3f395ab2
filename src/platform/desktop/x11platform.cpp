// SPDX-License-Identifier: MIT
#include "platform/desktop/x11platform.h"

#include "platform/linux/busworkspace.h"
#include "platform/linux/gnomeidleclock.h"
#include "platform/linux/kwinwindowstack.h"
#include "platform/linux/portalscreencapture.h"
#include "platform/linux/shellextension.h"
#include "platform/linux/shellwindowstack.h"
#include "platform/linux/waylandpointer.h"
#include "platform/trace.h"
#include "platform/wayland/waylandidleclock.h"
#include "platform/wayland/wlrworkspace.h"
#include "platform/x11/x11idleclock.h"
#include "platform/x11/x11pointer.h"
#include "platform/x11/x11windowstack.h"
#include "platform/x11/x11workspace.h"

#include <QGuiApplication>

#include <QDBusConnection>
#include <QFileInfo>

namespace {

// The idle notices come this long after the last input; every idle rule waits longer.
constexpr double idleThreshold = 5;

// The session bus, when the session has one. Without an address libdbus would start a bus
// of its own through X11 ("autolaunch"), left running after us.
QDBusConnection sessionBus() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
        (runtime.isEmpty() || !QFileInfo::exists(runtime + QStringLiteral("/bus"))))
        return QDBusConnection(QStringLiteral("none"));
    return QDBusConnection::sessionBus();
}

// The app itself runs through XWayland; an X11 grab there would show only XWayland windows.
bool isWaylandSession() {
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
           qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

// The app ids our own windows go by where the desktop tells no process.
QStringList ownAppIds() {
    return {QGuiApplication::desktopFileName(), QStringLiteral("tamsel")};
}

std::unique_ptr<ScreenCapture> makeScreenCapture() {
    if (isWaylandSession())
        return std::make_unique<PortalScreenCapture>();
    return X11ScreenCapture::create();
}

} // namespace

X11Platform::X11Platform()
    : m_wayland(WaylandClient::connect())
    , m_family(DesktopFamilies::detect(m_wayland ? m_wayland->interfaces() : QByteArrayList(),
                                       qEnvironmentVariable("XDG_CURRENT_DESKTOP")))
    , m_browserTabs([this] { return m_frontWindow ? m_frontWindow() : std::nullopt; })
    , m_screenCapture(makeScreenCapture()) {
    TAMSEL_TRACE() << "Platform.desktop = " << DesktopFamilies::name(m_family);
    // Through XWayland the X server knows only the XWayland windows.
    if (!isWaylandSession() && (m_windowStack = X11WindowStack::create()))
        m_windowsSource = QStringLiteral("x11");
    chooseIdleClock();
    chooseWorkspace();
    choosePointer();
    TAMSEL_TRACE() << "Platform.windows = " << m_windowsSource;
}

X11Platform::~X11Platform() = default;

void X11Platform::chooseIdleClock() {
    QString source = QStringLiteral("none");
    // XWayland never has the screen-saver extension, and sees only input to X11 windows.
    if (m_family == DesktopFamily::x11 && (m_idle = X11IdleClock::create()))
        source = QStringLiteral("x11");
    else if ((m_idle = GnomeIdleClock::create(sessionBus(), m_scheduler, idleThreshold)))
        source = QStringLiteral("gnome");
    else if (m_wayland &&
             (m_idle = WaylandIdleClock::create(*m_wayland, m_scheduler, idleThreshold)))
        source = QStringLiteral("wayland");
    if (!m_idle)
        qWarning("Tamsel: this desktop tells no idle time; the pet will not nap on its own");
    TAMSEL_TRACE() << "Platform.idle = " << source;
}

void X11Platform::chooseWorkspace() {
    QString source = QStringLiteral("none");
    if (m_wayland) {
        if (auto wlr =
                WlrWorkspace::create(*m_wayland, QCoreApplication::applicationPid(), ownAppIds())) {
            m_frontWindow = [w = wlr.get()] { return w->frontWindow(); };
            // It lists the windows too, though not where they are.
            m_listedWindows = wlr.get();
            m_windowsSource = QStringLiteral("wlroots-list");
            m_workspace = std::move(wlr);
            source = QStringLiteral("wlroots");
        }
    }
    if (!m_workspace && m_family == DesktopFamily::kde) {
        // Listening before the script starts: it sends the windows at once.
        auto windows = KWinWindowStack::create(sessionBus());
        if (auto kwin = BusWorkspace::fromKWin(sessionBus())) {
            m_frontWindow = [w = kwin.get()] { return w->frontWindow(); };
            m_workspace = std::move(kwin);
            source = QStringLiteral("kwin");
            if ((m_windowStack = std::move(windows)))
                m_windowsSource = QStringLiteral("kwin");
        }
    }
    if (!m_workspace && m_family == DesktopFamily::gnome) {
        if (auto shell = BusWorkspace::fromShellExtension(sessionBus())) {
            m_frontWindow = [w = shell.get()] { return w->frontWindow(); };
            m_workspace = std::move(shell);
            source = QStringLiteral("gnome-extension");
            if ((m_windowStack = ShellWindowStack::create(sessionBus())))
                m_windowsSource = QStringLiteral("gnome-shell");
        }
    }
    // On Wayland without a better source, XWayland still names its own windows in front.
    if (!m_workspace) {
        if (auto x11 = X11Workspace::create()) {
            m_frontWindow = [w = x11.get()] { return w->frontWindow(); };
            m_workspace = std::move(x11);
            source = QStringLiteral("x11");
        }
    }
    TAMSEL_TRACE() << "Platform.frontApp = " << source;
}

void X11Platform::choosePointer() {
    // XWayland sees the pointer only over X11 windows and keeps the last place it saw it.
    if (m_family == DesktopFamily::x11) {
        m_pointer = std::make_unique<X11Pointer>();
        TAMSEL_TRACE() << "Platform.pointer = x11";
        return;
    }
    QDBusConnection bus = sessionBus();
    auto wayland =
        std::make_unique<WaylandPointer>(m_scheduler, bus, ShellExtension::shellOwner(bus));
    TAMSEL_TRACE() << "Platform.pointer = "
                   << (wayland->asksShellExtension() ? "gnome-shell" : "own-window");
    m_waylandPointer = wayland.get();
    m_pointer = std::move(wayland);
}

void X11Platform::watchPetSurface(QWidget* panel) {
    if (m_waylandPointer)
        m_waylandPointer->watchSurface(panel);
}

Platform X11Platform::platform() {
    if (!m_otherApps)
        m_otherApps = std::make_unique<OtherAppsWorkspace>(
            m_workspace ? *m_workspace : static_cast<Workspace&>(m_noWorkspace),
            QCoreApplication::applicationPid(), ownAppIds());
    Workspace& workspace = *m_otherApps;
    IdleClock& idle = m_idle ? *m_idle : static_cast<IdleClock&>(m_noIdle);
    ScreenCapture& capture =
        m_screenCapture ? *m_screenCapture : static_cast<ScreenCapture&>(m_noScreenCapture);
    WindowStack& windows = m_windowStack     ? *m_windowStack
                           : m_listedWindows ? *m_listedWindows
                                             : static_cast<WindowStack&>(m_noWindowStack);
    return Platform{m_scheduler, m_random,      m_settings,   workspace, idle,   m_screens,
                    *m_pointer,  m_browserTabs, m_fullscreen, capture,   windows};
}
