// SPDX-License-Identifier: MIT
#pragma once

#include "platform/fullscreenwatch.h"

#include <cstdint>

class QSocketNotifier;
struct xcb_connection_t;

// The active window's fullscreen state on X11, from EWMH properties: the root's
// _NET_ACTIVE_WINDOW names it, its _NET_WM_STATE holds _NET_WM_STATE_FULLSCREEN. A connection
// of our own listens to property changes on the root and on the active window (and to the
// active window's moves, as a fullscreen window is resized after its state changes), so the
// process wakes only when one of them changes.
class X11FullscreenWatch : public FullscreenWatch {
    Q_OBJECT
public:
    explicit X11FullscreenWatch(QObject* parent = nullptr);
    ~X11FullscreenWatch() override;

    std::optional<QRectF> activeFullscreenFrame() const override { return m_frame; }

private:
    std::uint32_t atom(const char* name);
    std::uint32_t activeWindow();
    bool isFullscreen(std::uint32_t window);
    std::optional<QRectF> frameOf(std::uint32_t window);
    bool drainEvents();
    void readEvents();
    void refresh();

    xcb_connection_t* m_connection = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    std::uint32_t m_root = 0;
    std::uint32_t m_netActiveWindow = 0;
    std::uint32_t m_netWmState = 0;
    std::uint32_t m_fullscreenState = 0;
    std::uint32_t m_watched = 0;
    std::optional<QRectF> m_frame;
};
