// SPDX-License-Identifier: MIT
// Draws the application icon from a character's pose: the hicolor PNG sizes and a scalable
// SVG made of the pixel art's own squares, so it stays crisp at any size.
#include "../pixelart/artsource.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <cstdio>

namespace {

constexpr int pngSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

// The opaque part of `image`, centred on a square canvas with a one-pixel margin.
QImage squareCrop(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                box |= QRect(x, y, 1, 1);
    const int side = std::max(box.width(), box.height()) + 2;
    QImage square(side, side, QImage::Format_ARGB32);
    square.fill(Qt::transparent);
    const QPoint offset((side - box.width()) / 2, (side - box.height()) / 2);
    for (int y = 0; y < box.height(); ++y)
        for (int x = 0; x < box.width(); ++x)
            square.setPixel(offset + QPoint(x, y), image.pixel(box.topLeft() + QPoint(x, y)));
    return square;
}

// One rectangle per horizontal run of a colour.
QByteArray svg(const QImage& image) {
    QByteArray out =
        QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %2\" "
                       "shape-rendering=\"crispEdges\">\n")
            .arg(image.width())
            .arg(image.height())
            .toUtf8();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width();) {
            const QRgb colour = image.pixel(x, y);
            int run = 1;
            while (x + run < image.width() && image.pixel(x + run, y) == colour)
                ++run;
            if (qAlpha(colour) > 0)
                out += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"1\" "
                                      "fill=\"%4\" fill-opacity=\"%5\"/>\n")
                           .arg(x)
                           .arg(y)
                           .arg(run)
                           .arg(QColor(colour).name())
                           .arg(qAlpha(colour) / 255.0, 0, 'g', 3)
                           .toUtf8();
            x += run;
        }
    }
    return out + "</svg>\n";
}

// Whole multiples keep the pixels square, centred in the icon; sizes below the art's own
// are smoothed.
QImage drawnAt(const QImage& art, int size) {
    if (size < art.width())
        return art.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const int side = size / art.width() * art.width();
    QImage icon(size, size, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.drawImage(QPoint((size - side) / 2, (size - side) / 2), art.scaled(side, side));
    return icon;
}

bool fail(const QString& message) {
    std::fprintf(stderr, "tamsel_appicon: %s\n", qPrintable(message));
    return false;
}

bool write(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return fail(QStringLiteral("cannot write %1").arg(path));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 5) {
        std::fprintf(stderr,
                     "usage: tamsel_appicon <art> <character> <pose> <hicolor dir> <name>\n");
        return 1;
    }
    ArtSource source;
    if (!source.load(args[0], args[1]))
        return fail(source.error()), 1;
    if (!source.poseNames().contains(args[2]))
        return fail(QStringLiteral("no pose %1").arg(args[2])), 1;
    const QImage art = squareCrop(source.compose(args[2]));
    const QString& root = args[3];
    const QString& name = args[4];
    for (const int size : pngSizes) {
        const QImage scaled = drawnAt(art, size);
        const QString path = QStringLiteral("%1/%2x%2/apps/%3.png").arg(root).arg(size).arg(name);
        QDir().mkpath(QFileInfo(path).path());
        if (!scaled.save(path, "PNG"))
            return fail(QStringLiteral("cannot write %1").arg(path)), 1;
    }
    if (!write(QStringLiteral("%1/scalable/apps/%2.svg").arg(root, name), svg(art)))
        return 1;
    return 0;
}
