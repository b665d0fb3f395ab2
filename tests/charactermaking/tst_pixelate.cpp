// SPDX-License-Identifier: MIT
#include "charactermaking/pixelate.h"

#include <QTest>

class TestPixelate : public QObject {
    Q_OBJECT

private:
    static QImage decode(const std::optional<QByteArray>& png) {
        return png ? QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_ARGB32)
                   : QImage();
    }

private Q_SLOTS:
    void pixelRules_data() {
        // One premultiplied RGBA pixel in, the straight RGBA every output pixel must hold.
        QTest::addColumn<QList<int>>("in");
        QTest::addColumn<QList<int>>("out");
        QTest::newRow("alpha 127 vanishes")
            << QList<int>{90, 90, 90, 127} << QList<int>{0, 0, 0, 0};
        QTest::newRow("alpha 128 is opaque")
            << QList<int>{128, 64, 0, 128} << QList<int>{255, 102, 0, 255};
        QTest::newRow("un-premultiplied, then six levels")
            << QList<int>{100, 50, 0, 200} << QList<int>{102, 51, 0, 255};
        QTest::newRow("level edges") << QList<int>{25, 26, 229, 255} << QList<int>{0, 51, 204, 255};
        QTest::newRow("white stays white")
            << QList<int>{255, 255, 255, 255} << QList<int>{255, 255, 255, 255};
    }
    void pixelRules() {
        QFETCH(QList<int>, in);
        QFETCH(QList<int>, out);
        QImage image(3, 5, QImage::Format_RGBA8888_Premultiplied);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                std::copy(in.begin(), in.end(), image.scanLine(y) + 4 * x);
        const QImage result = decode(Pixelate::process(image, 64, 6, 512));
        QCOMPARE(result.size(), QSize(512, 512));
        const QRgb expected = qRgba(out[0], out[1], out[2], out[3]);
        for (const QPoint p : {QPoint(0, 0), QPoint(511, 511), QPoint(200, 300)})
            QCOMPARE(result.pixel(p), expected);
    }

    void gridCellsBecomeSquareBlocks() {
        // A 64 x 32 picture stretched to the 64 x 64 grid; each grid cell is an 8 x 8 block.
        QImage image(64, 32, QImage::Format_ARGB32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
                image.setPixel(x, y, (x + y) % 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
        const QImage result = decode(Pixelate::process(image, 64, 6, 512));
        QCOMPARE(result.size(), QSize(512, 512));
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x)
                QCOMPARE(result.pixel(x, y), image.pixel(x / 8, y / 16));
    }

    void fineLevelsKeepEveryColour() {
        // 4,096 colours, too many for a palette; 256 levels keep each one as it is.
        QImage image(64, 64, QImage::Format_ARGB32);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                image.setPixel(x, y, qRgb(x * 4, y * 4, (x * 7 + y * 13) % 256));
        const QImage result = decode(Pixelate::process(image, 64, 256, 128));
        QCOMPARE(result.size(), QSize(128, 128));
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                QCOMPARE(result.pixel(x, y), image.pixel(x / 2, y / 2));
    }

    void nothingToDrawGivesNoData() { QVERIFY(!Pixelate::process(QImage(), 64, 6, 512)); }
};

QTEST_GUILESS_MAIN(TestPixelate)
#include "tst_pixelate.moc"
