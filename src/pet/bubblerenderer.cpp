// SPDX-License-Identifier: MIT
#include "pet/bubblerenderer.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QList>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double bubblePadX = 9;
constexpr double bubblePadY = 4;
constexpr double bubbleRadius = 11;
constexpr double bubbleStroke = 1.5;
constexpr double bubbleShadowBlur = 3;
constexpr double bubbleMargin = 5;

// A rounded face wherever one is installed; else the default sans.
QFont bubbleFont() {
    static const QFont font = [] {
        QFont f;
        const QStringList families = QFontDatabase::families();
        for (const char* name : {"SF Pro Rounded", "Nunito", "Varela Round", "M PLUS Rounded 1c",
                                 "Quicksand", "Comfortaa", "Arial Rounded MT Bold"}) {
            if (families.contains(QLatin1String(name))) {
                f.setFamily(QLatin1String(name));
                break;
            }
        }
        f.setPixelSize(11);
        f.setWeight(QFont::DemiBold);
        return f;
    }();
    return font;
}

struct TextRun {
    QString text;
    bool emoji;
};

// Splits text into runs of ordinary text and of emoji (pictographs, and symbols asked to show
// as emoji by a variation selector, with their joiners and modifiers).
QList<TextRun> emojiRuns(const QString& text) {
    QList<TextRun> runs;
    const QList<uint> cps = text.toUcs4();
    for (qsizetype i = 0; i < cps.size(); ++i) {
        const uint cp = cps[i];
        const bool joiner = cp == 0x200D || cp == 0xFE0F || (cp >= 0x1F3FB && cp <= 0x1F3FF);
        const bool selected = i + 1 < cps.size() && cps[i + 1] == 0xFE0F;
        bool emoji = cp >= 0x1F000 || selected;
        if (joiner && !runs.isEmpty())
            emoji = runs.last().emoji;
        const char32_t c = cp;
        const QString piece = QString::fromUcs4(&c, 1);
        if (runs.isEmpty() || runs.last().emoji != emoji)
            runs.append(TextRun{piece, emoji});
        else
            runs.last().text += piece;
    }
    return runs;
}

// Three box passes approximate a Gaussian; only alpha matters for a black shadow.
void blurAlpha(QImage& image, double sigma) {
    const int r =
        std::max(1, static_cast<int>(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    const int w = image.width();
    const int h = image.height();
    std::vector<int> a(static_cast<std::size_t>(w * h));
    std::vector<int> tmp(a.size());
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            a[static_cast<std::size_t>(y * w + x)] = qAlpha(line[x]);
    }
    const auto pass = [&](std::vector<int>& src, std::vector<int>& dst, int n, int stride,
                          int lines, int lineStride) {
        for (int l = 0; l < lines; ++l) {
            const int base = l * lineStride;
            for (int i = 0; i < n; ++i) {
                int sum = 0;
                for (int k = i - r; k <= i + r; ++k)
                    if (k >= 0 && k < n)
                        sum += src[static_cast<std::size_t>(base + k * stride)];
                dst[static_cast<std::size_t>(base + i * stride)] = sum / (2 * r + 1);
            }
        }
    };
    for (int i = 0; i < 3; ++i) {
        pass(a, tmp, w, 1, h, w);
        pass(tmp, a, h, w, w, 1);
    }
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgba(0, 0, 0, a[static_cast<std::size_t>(y * w + x)]);
    }
}

const QString ellipsis = QStringLiteral("\u2026");

// Cuts `word` between grapheme clusters into pieces no wider than a line.
QStringList breakWord(const QString& word) {
    QStringList pieces;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
    qsizetype start = 0;
    qsizetype last = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype at = finder.position();
        if (at > start && last > start &&
            BubbleRenderer::lineWidth(word.mid(start, at - start)) > BubbleRenderer::maxTextWidth) {
            pieces << word.mid(start, last - start);
            start = last;
        }
        last = at;
    }
    if (start < word.size())
        pieces << word.mid(start);
    return pieces;
}

// `line` shortened to end in "…" after a whole word (between characters when it is one word).
QString elided(const QString& line) {
    QString kept = line;
    while (!kept.isEmpty() &&
           BubbleRenderer::lineWidth(kept + ellipsis) > BubbleRenderer::maxTextWidth) {
        const qsizetype space = kept.lastIndexOf(QLatin1Char(' '));
        if (space > 0) {
            kept.truncate(space);
        } else {
            // One word: the last grapheme goes.
            QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, kept);
            finder.toEnd();
            kept.truncate(std::max<qsizetype>(0, finder.toPreviousBoundary()));
        }
    }
    while (kept.endsWith(QLatin1Char(' ')))
        kept.chop(1);
    return kept + ellipsis;
}

} // namespace

double BubbleRenderer::lineWidth(const QString& line) {
    const QFontMetricsF metrics(bubbleFont());
    const QFontMetricsF emojiMetrics(emojiFont(bubbleFont().pixelSize()));
    double width = 0;
    for (const TextRun& run : emojiRuns(line))
        width += (run.emoji ? emojiMetrics : metrics).horizontalAdvance(run.text);
    return width;
}

QStringList BubbleRenderer::lines(const QString& text) {
    QStringList words;
    for (const QString& word : text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (lineWidth(word) > maxTextWidth)
            words << breakWord(word);
        else
            words << word;
    }
    QStringList result;
    QString line;
    qsizetype used = 0;
    for (; used < words.size(); ++used) {
        const QString candidate =
            line.isEmpty() ? words[used] : line + QLatin1Char(' ') + words[used];
        if (line.isEmpty() || lineWidth(candidate) <= maxTextWidth) {
            line = candidate;
            continue;
        }
        result << line;
        line = words[used];
        if (result.size() == maxLines)
            break;
    }
    if (result.size() < maxLines) {
        result << line;
        return result;
    }
    // More words than four lines hold: the last line ends in "…".
    result.last() = elided(result.last() + (used < words.size() ? QStringLiteral(" ") : QString()));
    return result;
}

QFont BubbleRenderer::emojiFont(int pixelSize) {
    QFont f(QStringLiteral("Noto Color Emoji"));
    f.setPixelSize(pixelSize);
    return f;
}

QImage BubbleRenderer::render(const QString& text, const QColor& accent, double dpr) {
    if (text.isNull())
        return {};
    const QFont font = bubbleFont();
    const QFont emoji = emojiFont(font.pixelSize());
    const QFontMetricsF metrics(font);
    const QStringList shown = lines(text);
    double textWidth = 0;
    for (const QString& line : shown)
        textWidth = std::max(textWidth, lineWidth(line));
    const double lineHeight = metrics.height();
    const QSizeF pill(std::ceil(textWidth) + 2 * bubblePadX,
                      lineHeight * static_cast<double>(shown.size()) + 2 * bubblePadY);
    const QSizeF canvas = pill + QSizeF(2 * bubbleMargin, 2 * bubbleMargin);
    const QSize pixels(static_cast<int>(std::ceil(canvas.width() * dpr)),
                       static_cast<int>(std::ceil(canvas.height() * dpr)));
    const QRectF box(QPointF(bubbleMargin, bubbleMargin), pill);
    const double radius = std::min(bubbleRadius, (lineHeight + 2 * bubblePadY) / 2);

    QImage shadow(pixels, QImage::Format_ARGB32_Premultiplied);
    shadow.setDevicePixelRatio(dpr);
    shadow.fill(Qt::transparent);
    {
        QPainter p(&shadow);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(box.translated(0, 1), radius, radius);
    }
    blurAlpha(shadow, bubbleShadowBlur / 2 * dpr);

    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(0.1);
    p.drawImage(QPointF(0, 0), shadow);
    p.setOpacity(1);
    QColor outline = accent;
    outline.setAlphaF(0.55f);
    p.setPen(QPen(outline, bubbleStroke));
    p.setBrush(Qt::white);
    p.drawRoundedRect(box, radius, radius);
    p.setPen(BubbleRenderer::textColour);
    const QFontMetricsF emojiMetrics(emoji);
    double baseline = box.top() + bubblePadY + metrics.ascent();
    for (const QString& line : shown) {
        // Each line centred in the box.
        QPointF pen(box.left() + bubblePadX + (textWidth - lineWidth(line)) / 2, baseline);
        for (const TextRun& run : emojiRuns(line)) {
            p.setFont(run.emoji ? emoji : font);
            p.drawText(pen, run.text);
            pen.rx() += (run.emoji ? emojiMetrics : metrics).horizontalAdvance(run.text);
        }
        baseline += lineHeight;
    }
    return image;
}
