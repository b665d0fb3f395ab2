// SPDX-License-Identifier: MIT
// The speech bubble's words and where its window stands: every word fits (up to four lines,
// then "…" after a whole word) and the window stays on the screen beside the pet.
#include "pet/bubblerenderer.h"
#include "pet/bubbleview.h"

#include <QTest>

class TestBubble : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shortTextsStayOneLine() {
        QCOMPARE(BubbleRenderer::lines(QStringLiteral("hi! i'm Quib")),
                 QStringList{QStringLiteral("hi! i'm Quib")});
    }

    void textsWrapOnWordsAndShowWhole_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("check-in") << QStringLiteral(
            "good morning! you read release notes yesterday \U0001F431");
        QTest::newRow("nudge") << QStringLiteral("want me to open the changelog?");
        QTest::newRow("long check-in") << QStringLiteral(
            "you spent the afternoon in the terminal and two pull requests, nice work \U0001F431 "
            "maybe a short walk?");
    }
    void textsWrapOnWordsAndShowWhole() {
        QFETCH(QString, text);
        const QStringList lines = BubbleRenderer::lines(text);
        QVERIFY(lines.size() <= BubbleRenderer::maxLines);
        QCOMPARE(lines.join(QLatin1Char(' ')), text);
        for (const QString& line : lines)
            QVERIFY2(BubbleRenderer::lineWidth(line) <= BubbleRenderer::maxTextWidth,
                     qPrintable(line));
        // The picture holds every line: no wider than a line and its padding.
        const QImage image = BubbleRenderer::render(text, Qt::black, 1);
        QVERIFY2(image.width() <= BubbleRenderer::maxTextWidth + 40,
                 qPrintable(QString::number(image.width())));
        QVERIFY(image.height() >= 12 * lines.size());
    }

    void tooLongTextsEndInAnEllipsisAfterAWholeWord() {
        QString text;
        for (int i = 0; i < 40; ++i)
            text += QStringLiteral("word%1 ").arg(i);
        text = text.trimmed();
        const QStringList lines = BubbleRenderer::lines(text);
        QCOMPARE(lines.size(), BubbleRenderer::maxLines);
        QVERIFY(lines.last().endsWith(QStringLiteral(" \u2026")) ||
                lines.last().endsWith(QStringLiteral("\u2026")));
        QString shown = lines.join(QLatin1Char(' '));
        shown.chop(1);
        shown = shown.trimmed();
        // What shows is the start of the text, cut after a whole word.
        QVERIFY(text.startsWith(shown));
        QCOMPARE(text.at(shown.size()), QLatin1Char(' '));
        for (const QString& line : lines)
            QVERIFY(BubbleRenderer::lineWidth(line) <= BubbleRenderer::maxTextWidth);
    }

    void aWordWiderThanALineIsCut() {
        const QString url = QStringLiteral(
            "open https://example.org/a/very/long/path/to/the/release/notes/of/the/project/"
            "version-2.0.html");
        const QStringList lines = BubbleRenderer::lines(url);
        QVERIFY(lines.size() > 1);
        QCOMPARE(lines.join(QString()).remove(QLatin1Char(' ')), QString(url).remove(' '));
        for (const QString& line : lines)
            QVERIFY(BubbleRenderer::lineWidth(line) <= BubbleRenderer::maxTextWidth);
    }

    // The window at every corner and edge of a screen, beside a pet square there.
    void theWindowStaysOnTheScreenBesideThePet_data() {
        QTest::addColumn<QRectF>("screen");
        QTest::addColumn<QPointF>("pet"); // the pet square's top-left
        const QRectF left(0, 0, 1920, 1080);
        const QRectF right(1920, 200, 1280, 1024);
        for (const auto& [name, screen] : {std::pair{"left", left}, std::pair{"right", right}}) {
            const double l = screen.left() + 35;
            const double r = screen.right() - 95;
            const double t = screen.top() + 27;
            const double b = screen.bottom() - 65;
            QTest::addRow("%s top-left", name) << screen << QPointF(l, t);
            QTest::addRow("%s top-right", name) << screen << QPointF(r, t);
            QTest::addRow("%s bottom-left", name) << screen << QPointF(l, b);
            QTest::addRow("%s bottom-right", name) << screen << QPointF(r, b);
            QTest::addRow("%s middle", name) << screen << screen.center();
        }
    }
    void theWindowStaysOnTheScreenBesideThePet() {
        QFETCH(QRectF, screen);
        QFETCH(QPointF, pet);
        const QRectF square(pet, QSizeF(60, 60));
        const QSizeF bubble(210, 75); // four lines
        const QRectF frame = BubbleView::frameFor(bubble, square, screen);
        QVERIFY2(screen.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                        .arg(frame.x())
                                                        .arg(frame.y())
                                                        .arg(frame.width())
                                                        .arg(frame.height())));
        QVERIFY(frame.width() >= bubble.width() && frame.height() >= bubble.height());
        // It never covers the pet.
        QVERIFY(!frame.intersects(square));
        // Over the pet wherever the screen leaves room.
        if (square.top() - screen.top() > frame.height() + 1)
            QVERIFY(frame.bottom() <= square.top());
    }
};

QTEST_MAIN(TestBubble)
#include "tst_bubble.moc"
