// SPDX-License-Identifier: MIT
// The least that a pet animated at the display rate costs through Qt on this X server: a
// 130 × 92 translucent always-on-top panel, a 60 Hz timer and, by the mode given,
//   tick     nothing else,
//   paint    a repaint of the sprite's part (a tilted 60 × 60 picture) each tick,
//   move     that and a bare move of the window each tick, with Qt's structure and property
//            events switched off as the pet's glide does.
// scripts/measure-floor runs each mode and reports CPU and wake-ups.
// Usage: bench_paintfloor tick|paint|move
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdio>

namespace {

class Panel : public QWidget {
public:
    Panel()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowDoesNotAcceptFocus) {
        setAttribute(Qt::WA_TranslucentBackground);
        resize(130, 92);
        m_sprite.fill(QColor(200, 120, 60));
    }
    void turn() { m_angle += 0.2; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.translate(65, 57);
        p.rotate(8 * std::sin(m_angle));
        p.drawImage(QPointF(-30, -30), m_sprite);
    }

private:
    QImage m_sprite{60, 60, QImage::Format_ARGB32_Premultiplied};
    double m_angle = 0;
};

} // namespace

int main(int argc, char** argv) {
    // As the app: a window this small goes over the socket, not through shared memory.
    qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray("tick");
    if (mode != "tick" && mode != "paint" && mode != "move") {
        std::fputs("usage: bench_paintfloor tick|paint|move\n", stderr);
        return 2;
    }
    auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) {
        std::fputs("bench_paintfloor: needs X11\n", stderr);
        return 1;
    }
    xcb_connection_t* c = x11->connection();
    Panel panel;
    panel.move(1500, 150);
    panel.show();
    const auto window = static_cast<xcb_window_t>(panel.winId());
    if (mode == "move") {
        const uint32_t mask = XCB_EVENT_MASK_EXPOSURE;
        xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
    }
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    int n = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++n;
        if (mode == "tick")
            return;
        panel.turn();
        panel.repaint(QRect(15, 1, 100, 90));
        if (mode == "move") {
            const uint32_t place[2] = {static_cast<uint32_t>(1500 + n % 100),
                                       static_cast<uint32_t>(150 + n % 30)};
            xcb_configure_window(c, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
            xcb_flush(c);
        }
    });
    timer.start(16);
    return QApplication::exec();
}
