// SPDX-License-Identifier: MIT
#include "platform/standardfolders.h"

#include <QFileInfo>
#include <QImage>
#include <QTest>

namespace {
constexpr int imageSize = 128;
constexpr int block = 2;
// Both characters share their eye layers; everything a blink changes lies in here (grid units).
const QRect eyeArea(18, 21, 28, 11);

const QStringList characters = {QStringLiteral("cat"), QStringLiteral("bo")};
const QStringList blinkPoses = {QStringLiteral("coding"),   QStringLiteral("thinking"),
                                QStringLiteral("meeting"),  QStringLiteral("communicating"),
                                QStringLiteral("browsing"), QStringLiteral("creating")};

QStringList allNames() {
    QStringList names = {QStringLiteral("neutral"), QStringLiteral("vibing"),
                         QStringLiteral("idle"), QStringLiteral("pat"), QStringLiteral("blink")};
    for (const QString& pose : blinkPoses)
        names << pose << pose + QStringLiteral("-blink");
    return names;
}

QString pathOf(const QString& character, const QString& name) {
    return StandardFolders::resourcesDir() + QStringLiteral("/Characters/") + character +
           QLatin1Char('/') + name + QStringLiteral(".png");
}
} // namespace

class TestBuiltinArt : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyPoseIsCleanPixelArt_data() {
        QTest::addColumn<QString>("character");
        QTest::addColumn<QString>("name");
        for (const QString& character : characters) {
            for (const QString& name : allNames())
                QTest::newRow(qPrintable(character + QLatin1Char('/') + name)) << character << name;
        }
    }

    void everyPoseIsCleanPixelArt() {
        QFETCH(QString, character);
        QFETCH(QString, name);
        const QString path = pathOf(character, name);
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        const QImage image(path);
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), QSize(imageSize, imageSize));
        QVERIFY(image.hasAlphaChannel());
        for (const QPoint corner : {QPoint(0, 0), QPoint(imageSize - 1, 0),
                                    QPoint(0, imageSize - 1), QPoint(imageSize - 1, imageSize - 1)})
            QCOMPARE(qAlpha(image.pixel(corner)), 0);

        QRect opaque;
        for (int y = 0; y < imageSize; ++y) {
            for (int x = 0; x < imageSize; ++x) {
                const QRgb pixel = image.pixel(x, y);
                const QPoint blockOrigin(x - x % block, y - y % block);
                if (pixel != image.pixel(blockOrigin))
                    QFAIL(qPrintable(
                        QStringLiteral("(%1, %2) breaks its 2 × 2 block").arg(x).arg(y)));
                if (qAlpha(pixel) != 0 && qAlpha(pixel) != 255)
                    QFAIL(qPrintable(QStringLiteral("(%1, %2) is half transparent").arg(x).arg(y)));
                if (qAlpha(pixel) == 255)
                    opaque |= QRect(x, y, 1, 1);
            }
        }
        // The pet is drawn in a small square: the character must fill most of it.
        QVERIFY2(opaque.height() >= imageSize * 3 / 4,
                 qPrintable(QString::number(opaque.height())));
        QVERIFY2(opaque.width() >= imageSize * 5 / 8, qPrintable(QString::number(opaque.width())));
    }

    void blinkChangesOnlyTheEyes_data() {
        QTest::addColumn<QString>("character");
        QTest::addColumn<QString>("pose");
        QTest::addColumn<QString>("blink");
        for (const QString& character : characters) {
            QTest::newRow(qPrintable(character + QStringLiteral("/blink")))
                << character << QStringLiteral("neutral") << QStringLiteral("blink");
            for (const QString& pose : blinkPoses) {
                const QString blink = pose + QStringLiteral("-blink");
                QTest::newRow(qPrintable(character + QLatin1Char('/') + blink))
                    << character << pose << blink;
            }
        }
    }

    void blinkChangesOnlyTheEyes() {
        QFETCH(QString, character);
        QFETCH(QString, pose);
        QFETCH(QString, blink);
        const QImage open(pathOf(character, pose));
        const QImage shut(pathOf(character, blink));
        QVERIFY(!open.isNull() && !shut.isNull());
        QCOMPARE(shut.size(), open.size());
        const QRect eyes(eyeArea.topLeft() * block, eyeArea.size() * block);
        int changed = 0;
        for (int y = 0; y < open.height(); ++y) {
            for (int x = 0; x < open.width(); ++x) {
                if (open.pixel(x, y) == shut.pixel(x, y))
                    continue;
                ++changed;
                if (!eyes.contains(x, y))
                    QFAIL(qPrintable(
                        QStringLiteral("(%1, %2) changes outside the eyes").arg(x).arg(y)));
            }
        }
        QVERIFY2(changed > 0, "the blink frame shows the same picture as its pose");
    }

    void posesDifferFromEachOther_data() {
        QTest::addColumn<QString>("character");
        for (const QString& character : characters)
            QTest::newRow(qPrintable(character)) << character;
    }

    // A pose wired to the wrong layers usually duplicates another one.
    void posesDifferFromEachOther() {
        QFETCH(QString, character);
        const QStringList names = allNames();
        QList<QImage> images;
        for (const QString& name : names)
            images << QImage(pathOf(character, name));
        for (int i = 0; i < images.size(); ++i) {
            QVERIFY2(!images[i].isNull(), qPrintable(names[i]));
            for (int j = 0; j < i; ++j)
                QVERIFY2(images[i] != images[j],
                         qPrintable(names[i] + QStringLiteral(" = ") + names[j]));
        }
    }
};

QTEST_GUILESS_MAIN(TestBuiltinArt)
#include "tst_builtinart.moc"
