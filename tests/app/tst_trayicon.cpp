// SPDX-License-Identifier: MIT
#include "app/trayicon.h"

#include <QTest>

class TestTrayIcon : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void iconIsTheColourKittenAtEverySize() {
        const QIcon icon = TrayIcon::glyphIcon(TrayIcon::glyph);
        for (const int size : {16, 22, 32, 64, 256}) {
            const QImage image = icon.pixmap(size, size).toImage();
            QCOMPARE(image.size(), QSize(size, size));
            // A kitten in colour, not an empty square or a black outline of a missing glyph.
            int coloured = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (c.alpha() > 128 && c.hsvSaturation() > 100)
                        ++coloured;
                }
            QVERIFY2(coloured > size * size / 8, qPrintable(QString::number(size)));
        }
    }

    void leftClickOpensNibbetAndTheMenuIsRebuiltEachTime() {
        int fills = 0;
        TrayIcon item([&fills](QMenu& menu) { menu.addAction(QString::number(++fills)); });
        int leftClicks = 0;
        item.onLeftClick = [&leftClicks] { ++leftClicks; };
        QCOMPARE(item.trayIcon().toolTip(), QStringLiteral("Tamsel — your desktop kitten"));
        QCOMPARE(item.trayIcon().contextMenu(), &item.menu());

        Q_EMIT item.trayIcon().activated(QSystemTrayIcon::Trigger);
        Q_EMIT item.trayIcon().activated(QSystemTrayIcon::Context);
        QCOMPARE(leftClicks, 1);

        for (const QString& expected : {QStringLiteral("1"), QStringLiteral("2")}) {
            Q_EMIT item.menu().aboutToShow();
            QCOMPARE(item.menu().actions().size(), 1);
            QCOMPARE(item.menu().actions().first()->text(), expected);
        }
    }
};

QTEST_MAIN(TestTrayIcon)
#include "tst_trayicon.moc"
