// SPDX-License-Identifier: MIT
#include "pet/shapemask.h"

#include <QTest>

namespace {

// A 4 × 3 point picture at `dpr`, transparent but for one device pixel of the given alpha.
QImage picture(double dpr, QPoint pixel, int alpha) {
    const auto side = [dpr](int logical) { return static_cast<int>(logical * dpr); };
    QImage image(side(4), side(3), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    image.setPixel(pixel, qRgba(0, 0, 0, alpha));
    return image;
}

} // namespace

class TestShapeMask : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aPointIsInWhenAnyOfItsPixelsIsMostlyOpaque_data() {
        QTest::addColumn<double>("dpr");
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<int>("alpha");
        QTest::addColumn<QRegion>("shape");
        QTest::newRow("opaque") << 1.0 << QPoint(2, 1) << 255 << QRegion(2, 1, 1, 1);
        QTest::newRow("half") << 1.0 << QPoint(2, 1) << 128 << QRegion(2, 1, 1, 1);
        QTest::newRow("faint") << 1.0 << QPoint(2, 1) << 127 << QRegion();
        // The last device pixel of point (1, 2) at twice the density.
        QTest::newRow("hidpi") << 2.0 << QPoint(3, 5) << 200 << QRegion(1, 2, 1, 1);
    }
    void aPointIsInWhenAnyOfItsPixelsIsMostlyOpaque() {
        QFETCH(double, dpr);
        QFETCH(QPoint, pixel);
        QFETCH(int, alpha);
        QFETCH(QRegion, shape);
        ShapeMask mask;
        const auto region = mask.update(picture(dpr, pixel, alpha), QSize(4, 3));
        QVERIFY(region);
        QCOMPARE(*region, shape);
    }

    void anUnchangedShapeGivesNoNewRegion() {
        ShapeMask mask;
        QVERIFY(mask.update(picture(1, QPoint(1, 1), 255), QSize(4, 3)));
        // A fainter pixel on the same side of the threshold draws the same shape.
        QVERIFY(!mask.update(picture(1, QPoint(1, 1), 200), QSize(4, 3)));
        const auto moved = mask.update(picture(1, QPoint(3, 2), 255), QSize(4, 3));
        QVERIFY(moved);
        QCOMPARE(*moved, QRegion(3, 2, 1, 1));
        // A new size, or a reset, always gives the shape.
        QVERIFY(mask.update(picture(1, QPoint(3, 2), 255), QSize(4, 2)));
        mask.reset();
        QVERIFY(mask.update(picture(1, QPoint(3, 2), 255), QSize(4, 2)));
    }
};

QTEST_GUILESS_MAIN(TestShapeMask)
#include "tst_shapemask.moc"
