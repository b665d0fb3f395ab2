// SPDX-License-Identifier: MIT
#pragma once

#include "pet/heart.h"

#include <QImage>
#include <QList>
#include <QRectF>

class QPainter;
class RandomSource;

// The hearts that float up from a pat: four per pat, each rising 30 logical pixels and fading out
// over one second. A newer pat replaces them; clearing is tied to the pat that made them.
class Hearts {
public:
    // Replaces the hearts with four new ones born at `now`; returns the pat's number.
    qint64 pat(RandomSource& random, double now);
    // Empties the hearts unless a newer pat than `gen` made them.
    void clear(qint64 gen);

    const QList<Heart>& list() const { return m_hearts; }
    // Whether any heart is still rising at `now`.
    bool floating(double now) const;
    // How far the hearts have risen at `now`, from 0 to 1 (the hearts of one pat rise
    // together); 1 when there are none.
    double risen(double now) const;
    // Draws the hearts over the pet `square` as they are at `now`.
    void paint(QPainter& p, const QRectF& square, double now, double devicePixelRatio);

private:
    const QImage& image(double devicePixelRatio);

    QList<Heart> m_hearts;
    qint64 m_gen = 0;
    QImage m_image;
};
