// SPDX-License-Identifier: MIT
#include "fakepet.h"
#include "pet/hearts.h"
#include "pet/petpainter.h"
#include "testsupport.h"

#include <QPainter>
#include <QTest>

namespace {

// A painter on a pet that stands still, and the picture it paints at rest.
struct Fixture {
    QImage paint() {
        QImage image(PetPainter::width, PetPainter::height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        painter.paint(p, PetPainter::Pose{}, hearts, 0, 1);
        p.end();
        return image.convertToFormat(QImage::Format_ARGB32);
    }

    FakePet pet{QStringLiteral("cat"), false};
    PetPainter painter{pet.state};
    Hearts hearts;
};

// Left half red, right half blue: tells a mirrored frame from a plain one.
QImage twoTone() {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QPainter p(&image);
    p.fillRect(8, 0, 8, 16, Qt::blue);
    return image;
}

const QRect squareArea(35, 28, 60, 60);

} // namespace

class TestPetPainter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void spriteIsMirroredWithTheAnimator() {
        Fixture f;
        f.pet.state.animator().play(QStringLiteral("x"), {twoTone()}, 1, true, false);
        f.pet.fake.scheduler.advance(3.0);
        QImage plain = f.paint();
        QCOMPARE(plain.pixelColor(45, 60), QColor(Qt::red));
        QCOMPARE(plain.pixelColor(85, 60), QColor(Qt::blue));
        f.pet.state.animator().play(QStringLiteral("x"), {twoTone()}, 1, true, true);
        QImage mirrored = f.paint();
        QCOMPARE(mirrored.pixelColor(45, 60), QColor(Qt::blue));
        QCOMPARE(mirrored.pixelColor(85, 60), QColor(Qt::red));
    }

    void spriteFallsBackToStillImageThenEmoji() {
        Fixture f;
        QList<Mood> asked;
        f.painter.stillImage = [&](const QString& id, Mood mood) {
            asked << mood;
            return id == QLatin1String("cat") ? solidImage(Qt::green) : QImage();
        };
        QCOMPARE(f.paint().pixelColor(65, 60), QColor(Qt::green));
        QCOMPARE(asked.value(0), Mood::neutral);

        Fixture none;
        none.painter.stillImage = [](const QString&, Mood) { return QImage(); };
        const QImage emoji = none.paint();
        // The cat face emoji: plenty of opaque, coloured pixels in the square.
        int coloured = 0;
        for (int y = squareArea.top(); y <= squareArea.bottom(); ++y)
            for (int x = squareArea.left(); x <= squareArea.right(); ++x) {
                const QColor c = emoji.pixelColor(x, y);
                coloured += c.alpha() > 200 && c.saturation() > 80;
            }
        QVERIFY(coloured > 500);
    }

    void packageFramesAreSmoothedPixelArtIsNot_data() {
        QTest::addColumn<bool>("smooth");
        QTest::newRow("folder character") << false;
        QTest::newRow("package") << true;
    }
    void packageFramesAreSmoothedPixelArtIsNot() {
        QFETCH(bool, smooth);
        Fixture f;
        QImage checker(2, 2, QImage::Format_ARGB32);
        checker.setPixel(0, 0, qRgb(0, 0, 0));
        checker.setPixel(1, 1, qRgb(0, 0, 0));
        checker.setPixel(1, 0, qRgb(255, 255, 255));
        checker.setPixel(0, 1, qRgb(255, 255, 255));
        f.painter.stillImage = [&](const QString&, Mood) { return checker; };
        f.painter.smoothScaling = [&](const QString&) { return smooth; };
        const QImage image = f.paint();
        int between = 0;
        for (int x = 40; x < 90; ++x) {
            const int grey = qGray(image.pixel(x, 45));
            between += grey > 30 && grey < 225;
        }
        QCOMPARE(between > 5, smooth);
    }
};

QTEST_MAIN(TestPetPainter)
#include "tst_petpainter.moc"
