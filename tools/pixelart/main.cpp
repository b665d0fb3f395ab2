// SPDX-License-Identifier: MIT
// Turns the text art of the built-in characters into the PNGs the app loads, and optionally a
// contact sheet of every pose for review. Poses are written at 128 × 128 (2 × 2 pixels to a grid
// cell), the size the pet keeps in memory: nothing to decode and shrink before the first frame.
#include "artsource.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QPainter>

#include <cstdio>

namespace {
constexpr int outputSize = 128;
constexpr int sheetColumns = 9;
constexpr int sheetGap = 6;

void printError(const QString& message) {
    std::fprintf(stderr, "tamsel_pixelart: %s\n", qPrintable(message));
}

// The poses of all characters, sheetColumns to a row, each character starting a new row.
QImage contactSheet(const QList<QList<QImage>>& characters, int cell) {
    int rows = 0;
    for (const auto& poses : characters)
        rows += (int(poses.size()) + sheetColumns - 1) / sheetColumns;
    const int step = cell + sheetGap;
    QImage sheet(sheetColumns * step + sheetGap, rows * step + sheetGap, QImage::Format_ARGB32);
    sheet.fill(QColor(0xd8, 0xe2, 0xec));
    QPainter painter(&sheet);
    // Whole multiples of the grid stay crisp; other sizes are smoothed as on screen.
    const auto mode =
        cell % ArtSource::gridSize == 0 ? Qt::FastTransformation : Qt::SmoothTransformation;
    int row = 0;
    for (const auto& poses : characters) {
        for (int i = 0; i < poses.size(); ++i) {
            const QPoint at(sheetGap + (i % sheetColumns) * step,
                            sheetGap + (row + i / sheetColumns) * step);
            painter.drawImage(at, poses[i].scaled(cell, cell, Qt::IgnoreAspectRatio, mode));
        }
        row += (int(poses.size()) + sheetColumns - 1) / sheetColumns;
    }
    return sheet;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes <output>/<character>/<pose>.png from the art under <source>."));
    parser.addHelpOption();
    const QCommandLineOption sheetOption(QStringLiteral("sheet"),
                                         QStringLiteral("Also write a contact sheet to <file>."),
                                         QStringLiteral("file"));
    const QCommandLineOption sizeOption(QStringLiteral("sheet-size"),
                                        QStringLiteral("Size of one pose on the sheet."),
                                        QStringLiteral("pixels"), QStringLiteral("64"));
    parser.addOptions({sheetOption, sizeOption});
    parser.addPositionalArgument(QStringLiteral("source"), QStringLiteral("The art folder."));
    parser.addPositionalArgument(QStringLiteral("output"), QStringLiteral("Where to write."));
    parser.addPositionalArgument(QStringLiteral("characters"), QStringLiteral("Character ids."),
                                 QStringLiteral("<character>..."));
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    const int cell = parser.value(sizeOption).toInt();
    if (args.size() < 3 || cell <= 0)
        parser.showHelp(1);

    QList<QList<QImage>> sheetPoses;
    for (const QString& character : args.mid(2)) {
        ArtSource source;
        if (!source.load(args[0], character)) {
            printError(source.error());
            return 1;
        }
        const QString dir = args[1] + QLatin1Char('/') + character;
        if (!QDir().mkpath(dir)) {
            printError(QStringLiteral("cannot create %1").arg(dir));
            return 1;
        }
        QList<QImage> poses;
        for (const QString& pose : source.poseNames()) {
            const QImage image = source.compose(pose).scaled(outputSize, outputSize);
            const QString path = dir + QLatin1Char('/') + pose + QStringLiteral(".png");
            if (!image.save(path, "PNG")) {
                printError(QStringLiteral("cannot write %1").arg(path));
                return 1;
            }
            poses << image;
        }
        sheetPoses << poses;
    }
    if (parser.isSet(sheetOption)) {
        const QString path = parser.value(sheetOption);
        if (!contactSheet(sheetPoses, cell).save(path, "PNG")) {
            printError(QStringLiteral("cannot write %1").arg(path));
            return 1;
        }
    }
    return 0;
}
