// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>

// Draws the speech bubble as one image: a white rounded box with a soft shadow, outlined in
// the mood's accent, holding the text wrapped at word boundaries onto at most `maxLines` lines
// of at most `maxTextWidth` logical pixels; a longer text ends on a whole word with "…". Pure:
// the same text, accent and pixel ratio always give the same picture, so the view renders it
// once per text.
namespace BubbleRenderer {

constexpr double maxTextWidth = 200;
constexpr int maxLines = 4;
// The bubble's ink: its text, and what else is drawn in the bubble's colours.
inline const QColor textColour = QColor::fromRgbF(0.42f, 0.35f, 0.33f);

// The lines the bubble shows for `text`: wrapped on spaces (a word wider than a line is cut
// between characters), at most maxLines, the last ending in "…" after a whole word when the
// text does not fit.
QStringList lines(const QString& text);
// The width `line` takes in the bubble's faces.
double lineWidth(const QString& line);

// The bubble for `text` at `devicePixelRatio`, with room for its shadow around it; a null
// image for a null text.
QImage render(const QString& text, const QColor& accent, double devicePixelRatio);

// A colour emoji face: the text faces carry black-and-white glyphs of some emoji, which
// would otherwise win.
QFont emojiFont(int pixelSize);

} // namespace BubbleRenderer
