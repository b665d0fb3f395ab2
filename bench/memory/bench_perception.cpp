// SPDX-License-Identifier: MIT
// What one "Remember my day" look costs on a 1920 × 1080 X screen showing a busy desktop
// (text and coloured panels): CPU of our own for grab + scale + JPEG + Base64, without masks
// and with two private windows painted over; a look at the window stack; the size of the
// request body, and the longest CPU stretch of the GUI thread during a whole tick.
// Needs an X server; the loopback backend runs in a process of its own.
//
//   cmake --build build --target bench_perception
//   bash -c 'source scripts/xsession.sh; xsession_start; build/bench/memory/bench_perception;
//   xsession_stop'
#include "backend/backendclient.h"
#include "loopbackbackend.h"
#include "memory/memorystore.h"
#include "memory/screenperception.h"
#include "platform/fake/fakeplatform.h"
#include "platform/x11/x11screencapture.h"
#include "platform/x11/x11windowstack.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <QCoro/QCoroSignal>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// Something like an editor beside a browser: lines of text over coloured panels.
class BusyDesktop : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(30, 32, 40));
        painter.fillRect(QRect(width() / 2, 0, width() / 2, height()), QColor(245, 245, 240));
        painter.fillRect(QRect(0, 0, width(), 36), QColor(60, 90, 160));
        for (int y = 50, line = 0; y < height(); y += 18, ++line) {
            painter.setPen(QColor::fromHsv((line * 37) % 360, 120, 230));
            painter.drawText(12, y,
                             QStringLiteral("%1  auto reply = co_await session.send(request); "
                                            "// line %2 of the listing")
                                 .arg(line, 4)
                                 .arg(line));
            painter.setPen(QColor(40, 40, 40));
            painter.drawText(width() / 2 + 16, y,
                             QStringLiteral("Release notes: the pet naps after two idle minutes "
                                            "and wakes on a pat (paragraph %1)")
                                 .arg(line));
        }
    }
};

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    LoopbackBackend server;
    auto capture = X11ScreenCapture::create();
    if (!server.isRunning() || !capture) {
        std::fprintf(stderr, "bench_perception: needs python3 and an X server\n");
        return 1;
    }
    BusyDesktop desktop;
    desktop.setGeometry(QGuiApplication::primaryScreen()->geometry());
    desktop.show();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    const QRect area = capture->displays().first();
    const QSize display = area.size();
    const QSize size = ScreenPerception::captureSize(display);
    // A password manager beside the editor and a private browser window below it.
    const QList<QRect> privateWindows = {QRect(1100, 150, 700, 500), QRect(0, 540, 960, 540)};
    for (const QList<QRect>& masks : {QList<QRect>(), privateWindows}) {
        std::vector<double> cpu;
        qsizetype imageBytes = 0;
        for (int i = 0; i < 15; ++i) {
            const double before = threadCpuMs();
            imageBytes =
                X11ScreenCapture::grabJpegBase64(qgetenv("DISPLAY"), area, masks, size, 0.5)
                    .value_or(QByteArray())
                    .size();
            cpu.push_back(threadCpuMs() - before);
        }
        std::printf("capture %dx%d -> %dx%d, %lld windows masked: %.1f ms CPU (median of 15), "
                    "image %.1f KB in Base64\n",
                    display.width(), display.height(), size.width(), size.height(),
                    static_cast<long long>(masks.size()), median(cpu),
                    static_cast<double>(imageBytes) / 1024.0);
    }
    auto stack = X11WindowStack::create();
    std::vector<double> listing;
    qsizetype windowCount = 0;
    for (int i = 0; i < 15; ++i) {
        const double before = threadCpuMs();
        windowCount = stack->windowsNow().value_or(QList<StackedWindow>()).size();
        listing.push_back(threadCpuMs() - before);
    }
    std::printf("window stack: %lld windows in %.2f ms CPU (median of 15)\n",
                static_cast<long long>(windowCount), median(listing));

    // A whole tick on the GUI thread, watched by a 1 ms timer.
    FakePlatform fake;
    QTemporaryDir dir;
    MemoryStore memory(dir.path(), fake.scheduler);
    fake.settings.setValue(QStringLiteral("quib.perception.enabled"), true);
    BackendClient client(server.settings(), fake.scheduler);
    fake.windowStack.list = {
        StackedWindow{privateWindows[0],
                      RunningApplication{QStringLiteral("org.keepassxc.KeePassXC"),
                                         QStringLiteral("KeePassXC"), 1},
                      QString(), false},
        StackedWindow{privateWindows[1],
                      RunningApplication{QStringLiteral("firefox"), QStringLiteral("Firefox"), 2},
                      QStringLiteral("Bank \u2014 Mozilla Firefox Private Browsing"), false}};
    fake.browserTabs.privateTitles = {fake.windowStack.list.last().title};
    ScreenPerception perception(fake.scheduler, fake.settings, fake.workspace, *capture,
                                fake.windowStack, fake.browserTabs, client, memory);
    // The GUI thread's own CPU time between two firings of a 1 ms timer: how long it was
    // busy at a stretch, whatever else the machine runs.
    double longestGapMs = 0;
    double lastCpuMs = 0;
    QTimer watch;
    watch.setTimerType(Qt::PreciseTimer);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const double cpuNow = threadCpuMs();
        longestGapMs = std::max(longestGapMs, cpuNow - lastCpuMs);
        lastCpuMs = cpuNow;
    });
    // The same watch over an idle second: what the machine's own noise looks like.
    longestGapMs = 0;
    lastCpuMs = threadCpuMs();
    watch.start(1);
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    watch.stop();
    const double idleGapMs = longestGapMs;
    std::vector<double> gaps;
    for (int i = 0; i < 10; ++i) {
        longestGapMs = 0;
        lastCpuMs = threadCpuMs();
        watch.start(1);
        fake.scheduler.advance(i == 0 ? 12 : 240);
        QEventLoop loop;
        QObject::connect(&perception, &ScreenPerception::lastObservationChanged, &loop,
                         &QEventLoop::quit);
        QObject::connect(&perception, &ScreenPerception::inFlightChanged, &loop, [&] {
            if (!perception.inFlight())
                loop.quit();
        });
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        watch.stop();
        gaps.push_back(longestGapMs);
    }
    std::printf("tick: request body %s; GUI thread busy at most %.1f ms at a stretch (median of "
                "10 ticks, worst %.1f ms; %.1f ms over an idle second)\n",
                qPrintable(perception.lastObservation()), median(gaps),
                *std::max_element(gaps.begin(), gaps.end()), idleGapMs);
    return 0;
}
