// SPDX-License-Identifier: MIT
// One whole character run, from a 40-megapixel photo, against imagebackend (its own process,
// answering with 1024 x 1024 PNGs), while a 5 ms timer on the GUI thread notes how late it
// fires: the longest stall is what a user would feel as a frozen window.
//   cmake --build build --target bench_chargen && build/bench/characters/bench_chargen
#include "backend/backendclient.h"
#include "backend/backendsettings.h"
#include "backend/backendsettingsholder.h"
#include "charactermaking/addcharacterview.h"
#include "charactermaking/charactergenerator.h"
#include "charactermaking/pixelate.h"
#include "characters/characters.h"
#include "mascot.h"
#include "platform/fake/memorysettings.h"
#include "platform/timerscheduler.h"

#include <QApplication>
#include <QBuffer>
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Gaps between ticks of a 5 ms timer, in milliseconds.
class StallProbe : public QObject {
public:
    StallProbe() {
        m_clock.start();
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const double now = m_clock.nsecsElapsed() / 1e6;
            m_gaps.push_back(now - m_last);
            m_last = now;
        });
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.start(5);
    }
    void report(const char* what) {
        std::vector<double> gaps = m_gaps;
        std::sort(gaps.begin(), gaps.end());
        const auto over = std::count_if(gaps.begin(), gaps.end(), [](double g) { return g > 50; });
        std::printf("%-44s longest %.0f ms, 99th percentile %.1f ms, %lld gaps over 50 ms (of "
                    "%zu)\n",
                    what, gaps.empty() ? 0 : gaps.back(),
                    gaps.empty() ? 0 : gaps[gaps.size() * 99 / 100], static_cast<long long>(over),
                    gaps.size());
        m_gaps.clear();
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_last = 0;
    std::vector<double> m_gaps;
};

double msOf(const std::function<void()>& work) {
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    qputenv("XDG_DATA_HOME", tmp.filePath(QStringLiteral("data")).toUtf8());

    QProcess backend;
    backend.start(QCoreApplication::applicationDirPath() + QStringLiteral("/imagebackend"), {});
    if (!backend.waitForStarted() || !backend.waitForReadyRead(10000))
        return 1;
    const QString url = QString::fromLatin1(backend.readLine()).trimmed();
    const BackendSettingsHolder backendSettings(
        BackendSettings(url, QStringLiteral("k.e.y"), QStringLiteral("0ff1ce")));

    const QString photoPath = tmp.filePath(QStringLiteral("photo.jpg"));
    {
        // Grain like a camera's, so the photo compresses like a real one.
        QImage photo(7746, 5164, QImage::Format_RGB32);
        quint32 seed = 7;
        for (int y = 0; y < photo.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
            for (int x = 0; x < photo.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int grain = static_cast<int>(seed >> 28);
                line[x] = qRgb(100 + x / 80 + grain, 140 + grain, 190 - y / 60 + grain);
            }
        }
        QPainter(&photo).drawImage(QRect(1300, 0, 5164, 5164), Mascot::draw(QString()));
        photo.save(photoPath, "jpg", 92);
    }

    const QImage loaded = AddCharacterView::loadPhoto(photoPath);
    const QByteArray answerPng = [] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        Mascot::draw(QStringLiteral("glasses")).save(&buffer, "png");
        return bytes;
    }();
    std::printf("Work that would stall the GUI thread if done on it:\n");
    std::printf("  loading the 40 MP photo (7746 x 5164 JPEG)   %.0f ms\n",
                msOf([&] { AddCharacterView::loadPhoto(photoPath); }));
    QByteArray photoPng;
    std::printf("  encoding it as PNG (%d x %d)               %.0f ms\n", loaded.width(),
                loaded.height(), msOf([&] { photoPng = *CharacterGenerator::png(loaded); }));
    std::printf(
        "  the request body (%.1f MB)                   %.0f ms\n",
        CharacterGenerator::requestBody(CharacterGenerator::basePrompt, photoPng).size() / 1e6,
        msOf([&] { CharacterGenerator::requestBody(CharacterGenerator::basePrompt, photoPng); }));
    std::printf("  decoding + pixelating one 1024 x 1024 answer  %.0f ms\n",
                msOf([&] { Pixelate::process(QImage::fromData(answerPng), 64, 6, 512); }));

    TimerScheduler clientScheduler;
    BackendClient client(backendSettings, clientScheduler);
    MemorySettings settings;
    Characters characters(settings);
    CharacterGenerator gen(characters, client,
                           [&](const QString& id) { characters.forgetDir(id); });

    StallProbe probe;
    QCoro::waitFor([]() -> QCoro::Task<> { co_await QCoro::sleepFor(std::chrono::seconds(2)); }());
    probe.report("Nothing going on (the machine's own noise):");
    QElapsedTimer clock;
    clock.start();
    const QImage photo = QCoro::waitFor([&]() -> QCoro::Task<QImage> {
        co_return co_await QtConcurrent::run(&AddCharacterView::loadPhoto, photoPath);
    }());
    probe.report("Photo loaded in the window's way:");
    const auto id = QCoro::waitFor(gen.generate(QStringLiteral("Mom"), photo));
    const double seconds = clock.nsecsElapsed() / 1e9;
    probe.report("A whole run, 17 calls:");
    std::printf("run: %s in %.1f s, error \"%s\"\n",
                qPrintable(id.value_or(QStringLiteral("none"))), seconds, qPrintable(gen.error()));
    backend.kill();
    backend.waitForFinished();
    return id ? 0 : 1;
}
