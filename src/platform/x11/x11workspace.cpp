// SPDX-License-Identifier: MIT
#include "platform/x11/x11workspace.h"

#include "platform/x11/xcbreply.h"

#include <QGuiApplication>
#include <QtEndian>

#include <cstdlib>
#include <cstring>

std::unique_ptr<X11Workspace> X11Workspace::create() {
    const auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return nullptr;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    return std::make_unique<X11Workspace>(connection, screen->root);
}

X11Workspace::X11Workspace(xcb_connection_t* connection, xcb_window_t root)
    : m_connection(connection)
    , m_root(root)
    , m_netActiveWindow(atom("_NET_ACTIVE_WINDOW"))
    , m_netWmPid(atom("_NET_WM_PID"))
    , m_netWmName(atom("_NET_WM_NAME"))
    , m_utf8String(atom("UTF8_STRING")) {
    // Qt selects its own events on the root through this same connection: add ours to them.
    auto attributes = reply(xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, m_root), nullptr));
    const quint32 mask =
        (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);
    m_announced = activeApplication();
    if (qApp)
        qApp->installNativeEventFilter(this);
}

X11Workspace::~X11Workspace() {
    if (qApp)
        qApp->removeNativeEventFilter(this);
}

std::optional<RunningApplication> X11Workspace::activeApplication() {
    return application(activeWindow());
}

std::optional<FrontWindow> X11Workspace::frontWindow() {
    const xcb_window_t window = activeWindow();
    const auto app = application(window);
    if (!app)
        return std::nullopt;
    QString title = QString::fromUtf8(property(window, m_netWmName, m_utf8String));
    if (title.isEmpty())
        title = QString::fromLatin1(property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING));
    return FrontWindow{app->appId.value_or(QString()), title, app->pid};
}

bool X11Workspace::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    if (notify->window == m_root && notify->atom == m_netActiveWindow)
        activeWindowChanged();
    return false;
}

void X11Workspace::activeWindowChanged() {
    const auto app = activeApplication();
    if (app == m_announced)
        return;
    m_announced = app;
    if (app)
        Q_EMIT activeApplicationChanged(*app);
}

xcb_window_t X11Workspace::activeWindow() {
    const QByteArray value = property(m_root, m_netActiveWindow, XCB_ATOM_WINDOW, 4);
    return value.size() == 4 ? qFromUnaligned<xcb_window_t>(value.constData())
                             : xcb_window_t(XCB_WINDOW_NONE);
}

std::optional<RunningApplication> X11Workspace::application(xcb_window_t window) {
    if (window == XCB_WINDOW_NONE)
        return std::nullopt;
    // WM_CLASS: "<instance>\0<class>\0".
    const QList<QByteArray> wmClass =
        property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).split('\0');
    const QString instance = QString::fromLocal8Bit(wmClass.value(0));
    const QString className = QString::fromLocal8Bit(wmClass.value(1));
    RunningApplication app = m_entries.identify(instance, className);
    const QByteArray pid = property(window, m_netWmPid, XCB_ATOM_CARDINAL, 4);
    if (pid.size() == 4)
        app.pid = qFromUnaligned<quint32>(pid.constData());
    return app;
}

QByteArray X11Workspace::property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type,
                                  quint32 maxBytes) {
    auto r = reply(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, false, window, name, type, 0, (maxBytes + 3) / 4), nullptr));
    if (!r || r->type != type)
        return {};
    const int length = xcb_get_property_value_length(r.get());
    return QByteArray(static_cast<const char*>(xcb_get_property_value(r.get())), length);
}

xcb_atom_t X11Workspace::atom(const char* name) {
    auto r = reply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, false, quint16(std::strlen(name)), name),
        nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}
