// SPDX-License-Identifier: MIT
// Times Characters::availableIds() over 200 valid pet packages (every sheet a real
// 1536 x 1872 PNG, checked from its header only) and Pixelate::process of a 1024 x 1024
// picture. Prints the median and the best of the runs in milliseconds.
#include "charactermaking/pixelate.h"
#include "characters/characters.h"
#include "petfixtures.h"
#include "platform/fake/memorysettings.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

void report(const char* what, int runs, const std::function<void()>& work) {
    work(); // warm-up: plugins, file-system caches
    QList<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        ms << static_cast<double>(timer.nsecsElapsed()) / 1e6;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-44s median %7.2f ms   best %7.2f ms   (%d runs)\n", what, ms.at(ms.size() / 2),
                ms.first(), runs);
}

QImage picture(int side) {
    QImage image(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < side; ++x)
            line[x] = qRgba((x * 7) & 255, (y * 3) & 255, (x ^ y) & 255, (x + y) & 255);
    }
    return image;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QTemporaryDir tmp;
    qputenv("HOME", tmp.filePath(QStringLiteral("home")).toUtf8());
    qputenv("CODEX_HOME", tmp.filePath(QStringLiteral("codex")).toUtf8());
    qputenv("XDG_DATA_HOME", tmp.filePath(QStringLiteral("data")).toUtf8());
    qputenv("TAMSEL_RESOURCES", tmp.filePath(QStringLiteral("resources")).toUtf8());
    const QString pets = Characters::codexPetsRoots().constFirst();
    for (int i = 0; i < 200; ++i) {
        const QString id = QStringLiteral("pet-%1").arg(i, 3, 10, QLatin1Char('0'));
        if (!PetFixtures::writePackage(pets + QLatin1Char('/') + id, id))
            qFatal("cannot write the packages");
    }
    MemorySettings settings;
    Characters characters(settings);
    const auto listed = characters.availableIds().size();
    if (listed != 200)
        qFatal("listed %d packages instead of 200", static_cast<int>(listed));
    report("Characters::availableIds, 200 packages", 30, [&] { characters.availableIds(); });

    const QImage big = picture(1024);
    report("Pixelate::process 1024x1024 -> 64/6/512", 30, [&] {
        if (!Pixelate::process(big, 64, 6, 512))
            qFatal("pixelation failed");
    });
    return 0;
}
