// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>

class QPainter;

// The little camera the pet shows beside its head for a second each time "Remember my day"
// takes a picture of the screen, so a look never goes unseen. Pixel art at the pet's own pixel
// size, in the speech bubble's colours: white, its brown ink and the mood's accent. A newer
// look restarts the second; clearing is tied to the look that showed it.
class LookCue {
public:
    static constexpr double shownSeconds = 1.0;

    // Shows the camera; returns the look's number.
    qint64 show();
    // Hides the camera unless a newer look showed it.
    void clear(qint64 gen);
    bool isShown() const { return m_shown; }

    // Where the camera stands in the pet's picture (logical pixels of the view's own size).
    static QRectF area();
    // Draws the camera, while shown, with the lens in `accent`.
    void paint(QPainter& p, const QColor& accent);

private:
    const QImage& image(const QColor& accent);

    bool m_shown = false;
    qint64 m_gen = 0;
    QImage m_image;
    QColor m_imageAccent;
};
