// SPDX-License-Identifier: MIT
#include "platform/x11/x11screencapture.h"

#include "platform/jpegframe.h"
#include "platform/linux/screensaverstate.h"

#include <QCoro/QCoroFuture>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdlib>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

namespace {

template <typename T>
struct FreeDeleter {
    void operator()(T* p) const { std::free(p); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, FreeDeleter<T>>;

// Whether the server's pixels come as 32-bit little-endian words, which QImage reads as is.
bool isThirtyTwoBitLsb(const xcb_setup_t* setup, uint8_t depth) {
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == depth)
            return it.data->bits_per_pixel == 32;
    return false;
}

} // namespace

std::unique_ptr<X11ScreenCapture> X11ScreenCapture::create() {
    const auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return nullptr;
    return std::make_unique<X11ScreenCapture>(connection, qgetenv("DISPLAY"));
}

X11ScreenCapture::X11ScreenCapture(xcb_connection_t* connection, QByteArray displayName)
    : m_connection(connection)
    , m_displayName(std::move(displayName)) {
    const xcb_query_extension_reply_t* extension =
        xcb_get_extension_data(m_connection, &xcb_screensaver_id);
    m_hasScreenSaver = extension && extension->present;
}

bool X11ScreenCapture::screenSaverOn() const {
    if (!m_hasScreenSaver)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    const XcbReply<xcb_screensaver_query_info_reply_t> info(xcb_screensaver_query_info_reply(
        m_connection, xcb_screensaver_query_info(m_connection, root), nullptr));
    return info && info->state == XCB_SCREENSAVER_STATE_ON;
}

QCoro::Task<bool> X11ScreenCapture::isScreenLocked() {
    if (screenSaverOn())
        co_return true;
    co_return co_await ScreenSaverState::active();
}

QList<QRect> X11ScreenCapture::displays() {
    QList<QRect> areas;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect logical = screen->geometry();
        const qreal ratio = screen->devicePixelRatio();
        const QRect area(logical.topLeft() * ratio, logical.size() * ratio);
        if (area.isEmpty())
            continue;
        if (screen == primary)
            areas.prepend(area);
        else
            areas.append(area);
    }
    return areas;
}

QCoro::Task<std::optional<QByteArray>>
X11ScreenCapture::captureJpegBase64(QRect display, QList<QRect> masks, QSize size, double quality) {
    if (display.isEmpty())
        co_return std::nullopt;
    const QByteArray displayName = m_displayName;
    co_return co_await QtConcurrent::run(&X11ScreenCapture::grabJpegBase64, displayName, display,
                                         masks, size, quality);
}

std::optional<QByteArray> X11ScreenCapture::grabJpegBase64(const QByteArray& displayName,
                                                           QRect area, const QList<QRect>& masks,
                                                           QSize size, double quality) {
    int screenNumber = 0;
    xcb_connection_t* connection =
        xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screenNumber);
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> closer(connection,
                                                                                xcb_disconnect);
    if (xcb_connection_has_error(connection))
        return std::nullopt;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    auto roots = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && roots.rem; ++i)
        xcb_screen_next(&roots);
    if (!roots.rem || !isThirtyTwoBitLsb(setup, roots.data->root_depth))
        return std::nullopt;
    // The core protocol's picture never holds the pointer.
    const XcbReply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, roots.data->root,
                      static_cast<int16_t>(area.x()), static_cast<int16_t>(area.y()),
                      static_cast<uint16_t>(area.width()), static_cast<uint16_t>(area.height()),
                      ~0u),
        nullptr));
    const qsizetype stride = qsizetype(area.width()) * 4;
    if (!reply || xcb_get_image_data_length(reply.get()) < stride * area.height())
        return std::nullopt;
    // Masked, scaled and encoded in place while the reply lives: no copy of the unmasked
    // picture is ever made.
    QImage frame(xcb_get_image_data(reply.get()), area.width(), area.height(), stride,
                 QImage::Format_RGB32);
    QList<QRect> inFrame;
    for (const QRect& m : masks)
        inFrame << m.translated(-area.topLeft());
    JpegFrame::mask(frame, inFrame);
    return JpegFrame::base64(frame, size, quality);
}
