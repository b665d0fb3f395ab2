// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

// Draws the speech bubble as one image: a white pill with a soft shadow, outlined in the
// mood's accent, holding one line of text that is never wrapped or cut. Pure: the same text,
// accent and pixel ratio always give the same picture, so the view renders it once per text.
namespace BubbleRenderer {

// The bubble for `text` at `devicePixelRatio`, with room for its shadow around it; a null
// image for a null text.
QImage render(const QString& text, const QColor& accent, double devicePixelRatio);

// A colour emoji face: the text faces carry black-and-white glyphs of some emoji, which
// would otherwise win.
QFont emojiFont(int pixelSize);

} // namespace BubbleRenderer
