// SPDX-License-Identifier: MIT
#include "platform/x11/x11windowstack.h"

#include "platform/x11/xcbreply.h"

#include <QGuiApplication>
#include <QtEndian>

#include <cstring>
#include <vector>

namespace {

// A property's value, empty when it is absent or of another type.
QByteArray valueOf(xcb_connection_t* connection, xcb_get_property_cookie_t cookie,
                   xcb_atom_t type) {
    auto r = reply(xcb_get_property_reply(connection, cookie, nullptr));
    if (!r || r->type != type)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(r.get())),
                      xcb_get_property_value_length(r.get()));
}

QList<quint32> words(const QByteArray& value) {
    QList<quint32> list;
    for (qsizetype at = 0; at + 4 <= value.size(); at += 4)
        list << qFromUnaligned<quint32>(value.constData() + at);
    return list;
}

// What is asked of each window, all sent before any answer is read.
struct Questions {
    xcb_window_t window = XCB_WINDOW_NONE;
    bool managed = true;
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t position;
    xcb_get_property_cookie_t wmClass;
    xcb_get_property_cookie_t pid;
    xcb_get_property_cookie_t netName;
    xcb_get_property_cookie_t name;
    xcb_get_property_cookie_t extents;
    xcb_get_property_cookie_t state;
};

} // namespace

std::unique_ptr<X11WindowStack> X11WindowStack::create() {
    const auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return nullptr;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    return std::make_unique<X11WindowStack>(connection, screen->root);
}

X11WindowStack::X11WindowStack(xcb_connection_t* connection, xcb_window_t root)
    : m_connection(connection)
    , m_root(root)
    , m_clientListStacking(atom("_NET_CLIENT_LIST_STACKING"))
    , m_activeWindow(atom("_NET_ACTIVE_WINDOW"))
    , m_frameExtents(atom("_NET_FRAME_EXTENTS"))
    , m_wmPid(atom("_NET_WM_PID"))
    , m_wmName(atom("_NET_WM_NAME"))
    , m_wmState(atom("_NET_WM_STATE"))
    , m_hidden(atom("_NET_WM_STATE_HIDDEN"))
    , m_utf8String(atom("UTF8_STRING")) {}

QCoro::Task<std::optional<QList<StackedWindow>>> X11WindowStack::windows() {
    co_return windowsNow();
}

std::optional<QList<StackedWindow>> X11WindowStack::windowsNow() {
    const auto stackingCookie = xcb_get_property(m_connection, false, m_root, m_clientListStacking,
                                                 XCB_ATOM_WINDOW, 0, 65536);
    const auto activeCookie =
        xcb_get_property(m_connection, false, m_root, m_activeWindow, XCB_ATOM_WINDOW, 0, 1);
    const auto treeCookie = xcb_query_tree(m_connection, m_root);
    const QList<quint32> clients = words(valueOf(m_connection, stackingCookie, XCB_ATOM_WINDOW));
    const QList<quint32> active = words(valueOf(m_connection, activeCookie, XCB_ATOM_WINDOW));
    auto tree = reply(xcb_query_tree_reply(m_connection, treeCookie, nullptr));
    if (!tree)
        return std::nullopt;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int childCount = xcb_query_tree_children_length(tree.get());

    // Managed clients bottom to top, then the root's unmanaged children, which lie on top of
    // what a window manager manages. Without a window manager every child is a client.
    std::vector<Questions> asked;
    const auto ask = [&](xcb_window_t window, bool managed) {
        Questions q;
        q.window = window;
        q.managed = managed;
        q.attributes = xcb_get_window_attributes(m_connection, window);
        q.geometry = xcb_get_geometry(m_connection, window);
        q.position = xcb_translate_coordinates(m_connection, window, m_root, 0, 0);
        q.wmClass = xcb_get_property(m_connection, false, window, XCB_ATOM_WM_CLASS,
                                     XCB_ATOM_STRING, 0, 64);
        q.pid = xcb_get_property(m_connection, false, window, m_wmPid, XCB_ATOM_CARDINAL, 0, 1);
        q.netName = xcb_get_property(m_connection, false, window, m_wmName, m_utf8String, 0, 256);
        q.name = xcb_get_property(m_connection, false, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0,
                                  256);
        q.extents =
            xcb_get_property(m_connection, false, window, m_frameExtents, XCB_ATOM_CARDINAL, 0, 4);
        q.state = xcb_get_property(m_connection, false, window, m_wmState, XCB_ATOM_ATOM, 0, 32);
        asked.push_back(q);
    };
    for (quint32 client : clients)
        ask(client, true);
    for (int i = 0; i < childCount; ++i)
        if (!clients.contains(children[i]))
            ask(children[i], clients.isEmpty());

    QList<StackedWindow> shown;
    for (const Questions& q : asked) {
        auto attributes =
            reply(xcb_get_window_attributes_reply(m_connection, q.attributes, nullptr));
        auto geometry = reply(xcb_get_geometry_reply(m_connection, q.geometry, nullptr));
        auto position = reply(xcb_translate_coordinates_reply(m_connection, q.position, nullptr));
        const QByteArray wmClass = valueOf(m_connection, q.wmClass, XCB_ATOM_STRING);
        const QByteArray pid = valueOf(m_connection, q.pid, XCB_ATOM_CARDINAL);
        QString title = QString::fromUtf8(valueOf(m_connection, q.netName, m_utf8String));
        const QByteArray latinTitle = valueOf(m_connection, q.name, XCB_ATOM_STRING);
        const QList<quint32> extents = words(valueOf(m_connection, q.extents, XCB_ATOM_CARDINAL));
        const QList<quint32> states = words(valueOf(m_connection, q.state, XCB_ATOM_ATOM));
        if (!attributes || !geometry || !position ||
            attributes->map_state != XCB_MAP_STATE_VIEWABLE || states.contains(m_hidden))
            continue;
        // An unmanaged window counts when it says whose it is; the rest are the window
        // manager's own and the desktop's decorations.
        if (!q.managed && (!attributes->override_redirect || (wmClass.isEmpty() && pid.isEmpty())))
            continue;
        if (title.isEmpty())
            title = QString::fromLatin1(latinTitle);
        // WM_CLASS: "<instance>\0<class>\0".
        const QList<QByteArray> names = wmClass.split('\0');
        StackedWindow window;
        window.app = m_entries.identify(QString::fromLocal8Bit(names.value(0)),
                                        QString::fromLocal8Bit(names.value(1)));
        if (pid.size() == 4)
            window.app.pid = qFromUnaligned<quint32>(pid.constData());
        window.title = title;
        window.active = !active.isEmpty() && active.first() == q.window;
        const int border = geometry->border_width;
        // left, right, top, bottom
        const int left = extents.size() == 4 ? int(extents[0]) : 0;
        const int right = extents.size() == 4 ? int(extents[1]) : 0;
        const int top = extents.size() == 4 ? int(extents[2]) : 0;
        const int bottom = extents.size() == 4 ? int(extents[3]) : 0;
        window.frame = QRect(position->dst_x - border - left, position->dst_y - border - top,
                             geometry->width + 2 * border + left + right,
                             geometry->height + 2 * border + top + bottom);
        shown << window;
    }
    return shown;
}

xcb_atom_t X11WindowStack::atom(const char* name) {
    auto r = reply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, false, quint16(std::strlen(name)), name),
        nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}
