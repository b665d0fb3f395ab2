// SPDX-License-Identifier: MIT
#include "platform/x11/x11petwindow.h"

#include "platform/globalspace.h"
#include "platform/linux/qtscreens.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QTimerEvent>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <array>
#include <cmath>

namespace {

xcb_connection_t* connection() {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    const auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    free(reply);
    return a;
}

xcb_window_t rootOf(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// A request to the window manager about a mapped window (EWMH client message).
void sendToWindowManager(xcb_connection_t* c, xcb_window_t w, xcb_atom_t type,
                         std::array<uint32_t, 5> data) {
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = type;
    for (std::size_t i = 0; i < data.size(); ++i)
        ev.data.data32[i] = data[i];
    xcb_send_event(c, 0, rootOf(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
}

// A glide has settled once no move came for this long.
constexpr int settleMs = 150;

} // namespace

X11PetWindow::X11PetWindow(QWidget* window, bool unmanaged)
    : m_window(window)
    , m_unmanaged(unmanaged) {
    preparePanel(window);
    if (m_unmanaged)
        m_window->setWindowFlag(Qt::X11BypassWindowManagerHint);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

void X11PetWindow::preparePanel(QWidget* window) {
    window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_X11NetWmWindowTypeUtility);
    window->setFocusPolicy(Qt::NoFocus);
}

QRectF X11PetWindow::geometry() const {
    if (!m_window)
        return {};
    QRect geometry = m_window->geometry();
    if (m_gliding)
        geometry.moveTopLeft(*m_gliding);
    return GlobalSpace::rectFromQt(QRectF(geometry), QtScreens::primaryBottom());
}

void X11PetWindow::move(QPointF origin) {
    if (!m_window)
        return;
    const QRectF up(origin, QSizeF(m_window->size()));
    const QRectF qt = GlobalSpace::rectToQt(up, QtScreens::primaryBottom());
    const QPoint topLeft(static_cast<int>(std::lround(qt.x())),
                         static_cast<int>(std::lround(qt.y())));
    if (!glideTo(topLeft)) {
        settle();
        m_window->move(topLeft);
    }
    if (onMoved)
        onMoved();
}

QRect X11PetWindow::qtFrame() const {
    if (!m_window)
        return {};
    QRect frame = m_window->geometry();
    if (m_gliding)
        frame.moveTopLeft(*m_gliding);
    return frame;
}

void X11PetWindow::setFrame(const QRectF& frame) {
    if (!m_window)
        return;
    settle();
    m_window->setGeometry(GlobalSpace::rectToQt(frame, QtScreens::primaryBottom()).toRect());
}

bool X11PetWindow::glideTo(QPoint topLeft) {
    // A hidden window is placed by Qt when it maps it; on a scaled screen Qt's logical pixels are
    // not the server's pixels, and Qt converts.
    xcb_connection_t* c = connection();
    if (!c || !m_window->isVisible() || !m_window->windowHandle() ||
        m_window->devicePixelRatioF() != 1)
        return false;
    const auto w = static_cast<xcb_window_t>(m_window->winId());
    if (!m_gliding) {
        if (!m_qtEventMask) {
            xcb_get_window_attributes_reply_t* attributes =
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
            if (!attributes)
                return false;
            m_qtEventMask = attributes->your_event_mask;
            free(attributes);
        }
        const uint32_t quiet = *m_qtEventMask & ~uint32_t{XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                                          XCB_EVENT_MASK_PROPERTY_CHANGE};
        xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &quiet);
        m_gliding = m_window->geometry().topLeft();
    }
    m_settle.start(settleMs, Qt::CoarseTimer, this);
    if (topLeft == *m_gliding)
        return true;
    const std::array<int32_t, 2> values{topLeft.x(), topLeft.y()};
    xcb_configure_window(c, w, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values.data());
    xcb_flush(c);
    m_gliding = topLeft;
    return true;
}

void X11PetWindow::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_settle.timerId())
        settle();
    else
        QObject::timerEvent(event);
}

void X11PetWindow::settle() {
    m_settle.stop();
    if (!m_gliding)
        return;
    const QPoint last = *m_gliding;
    m_gliding.reset();
    if (xcb_connection_t* c = connection(); c && m_window && m_window->windowHandle()) {
        xcb_change_window_attributes(c, static_cast<xcb_window_t>(m_window->winId()),
                                     XCB_CW_EVENT_MASK, &*m_qtEventMask);
        xcb_flush(c);
    }
    // Qt asks for the place it did not hear about; the window manager's answer tells it.
    if (m_window)
        m_window->move(last);
}

void X11PetWindow::show() {
    if (!m_window)
        return;
    m_window->show();
    m_window->raise();
    applyWindowManagerStates();
    // A window Qt made anew starts with the default input shape.
    if (m_clickThrough)
        applyInputShape();
}

void X11PetWindow::hide() {
    if (!m_window)
        return;
    // Qt maps the window again where it last heard it was.
    settle();
    m_window->hide();
}

bool X11PetWindow::isVisible() const {
    return m_window && m_window->isVisible();
}

bool X11PetWindow::setClickThrough(bool on) {
    if (on == m_clickThrough)
        return true;
    xcb_connection_t* c = connection();
    if (!c || !m_window)
        return false;
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c, &xcb_shape_id);
    if (!shape || !shape->present) {
        static bool told = false;
        if (!told)
            qWarning(
                "Tamsel: the X server has no SHAPE extension; clicks do not pass through the pet");
        told = true;
        return false;
    }
    m_clickThrough = on;
    applyInputShape();
    return true;
}

void X11PetWindow::applyInputShape() {
    xcb_connection_t* c = connection();
    if (!c || !m_window)
        return;
    const auto w = static_cast<xcb_window_t>(m_window->winId());
    if (m_clickThrough)
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, w,
                             0, 0, 0, nullptr);
    else
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, w, 0, 0, XCB_NONE);
    xcb_flush(c);
}

void X11PetWindow::applyWindowManagerStates() {
    xcb_connection_t* c = connection();
    if (!c || m_unmanaged || !m_window->windowHandle())
        return;
    const auto w = static_cast<xcb_window_t>(m_window->winId());
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    constexpr uint32_t add = 1;
    for (const char* name : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY",
                             "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
        sendToWindowManager(c, w, state, {add, atom(c, name), 0, 1, 0});
    // On every workspace.
    sendToWindowManager(c, w, atom(c, "_NET_WM_DESKTOP"), {0xFFFFFFFFu, 1, 0, 0, 0});
    xcb_flush(c);
}

bool X11PetWindow::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !m_window || !m_window->windowHandle())
        return false;
    const auto* generic = static_cast<const xcb_generic_event_t*>(message);
    if ((generic->response_type & 0x7f) != XCB_GE_GENERIC)
        return false;
    const auto* crossing = static_cast<const xcb_input_enter_event_t*>(message);
    if (crossing->event_type != XCB_INPUT_ENTER && crossing->event_type != XCB_INPUT_LEAVE)
        return false;
    xcb_connection_t* c = connection();
    const xcb_query_extension_reply_t* xinput =
        c ? xcb_get_extension_data(c, &xcb_input_id) : nullptr;
    if (!xinput || crossing->extension != xinput->major_opcode ||
        crossing->event != static_cast<xcb_window_t>(m_window->winId()))
        return false;
    // Crossings that grabs make (a menu opening over the pet and closing) stay with Qt.
    if (crossing->mode != XCB_INPUT_NOTIFY_MODE_NORMAL ||
        crossing->detail == XCB_INPUT_NOTIFY_DETAIL_VIRTUAL ||
        crossing->detail == XCB_INPUT_NOTIFY_DETAIL_NONLINEAR_VIRTUAL)
        return false;
    QWindow* window = m_window->windowHandle();
    if (crossing->event_type == XCB_INPUT_ENTER) {
        const QPointF local = QPointF(crossing->event_x / 65536.0, crossing->event_y / 65536.0) /
                              m_window->devicePixelRatioF();
        QEnterEvent entered(local, local, window->mapToGlobal(local));
        QCoreApplication::sendEvent(window, &entered);
    } else {
        QEvent left(QEvent::Leave);
        QCoreApplication::sendEvent(window, &left);
    }
    return true;
}
