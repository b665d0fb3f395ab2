// SPDX-License-Identifier: MIT
#pragma once

#include "pet/mood.h"
#include "platform/petwindow.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <functional>
#include <optional>

class Hearts;
class PetState;
class QPainter;

// Draws the pet's picture: the sprite (or the mood's emoji) with its breathing, bounce, gaze
// lean and hover dance and the hearts of a pat, and the speech bubble (in a window of its own,
// `BubbleView`, so a bubble of any size stands over the pet wherever it is). It keeps what it
// draws from (the still image, scaled frames, the emoji, the bubble's images), so a paint
// allocates nothing.
class PetPainter {
public:
    static constexpr double petSize = 60;
    static constexpr int width = PetWindow::width;
    static constexpr int height = PetWindow::height;
    // A full bounce widens the pet by 6 % and squashes it to 94 % of its height.
    static constexpr double bounceX = 1.06;
    static constexpr double bounceY = 0.94;

    // Where everything that moves in the picture stands at one moment.
    struct Pose {
        // The breathing's vertical scale.
        double breath = 1;
        // 0 at rest, 1 fully squashed.
        double bounce = 0;
        // The gaze lean in steps of one degree of tilt (and 4/7 of a logical pixel of shift).
        int leanStep = 0;
        // The hover dance: a turn in degrees, an offset and a scale.
        double rot = 0;
        double x = 0;
        double y = 0;
        double scale = 1;
        // 0 hidden, 1 shown; the springs overshoot both.
        double bubbleShown = 0;
        // How far a new bubble has replaced the one it blends from.
        double bubbleMix = 1;
    };

    explicit PetPainter(PetState& state);

    // The still image of a character in a mood; a null image when there is none.
    std::function<QImage(const QString& characterId, Mood mood)> stillImage;
    // Whether a character's images are smoothed when scaled (pet packages) rather than
    // kept pixel-crisp (pixel-art folder characters).
    std::function<bool(const QString& characterId)> smoothScaling;

    bool showsBubble() const { return !m_bubble.text.isNull(); }
    // The state's bubble text changed (null: the bubble goes and fades with its last text).
    // `blend` keeps the shown bubble to fade from.
    void bubbleChanged(const QString& text, bool blend, double devicePixelRatio);
    // Forgets the faded bubble, and the one a new bubble blended from.
    void dropBubble() { m_bubble = BubbleLayer{}; }
    void dropOldBubble() { m_oldBubble = BubbleLayer{}; }
    // Outlines the shown bubble in the new mood's accent.
    void moodChanged(double devicePixelRatio);

    // The breathing, bounce and dance of the pet about its bottom centre.
    static QTransform petTransform(const Pose& pose, double devicePixelRatio);
    // Where the pet may draw under `pet`: the leaning sprite, or an emoji overflowing its
    // square, reach a little beyond the square.
    static QRectF petBounds(const QTransform& pet);

    // Paints the picture at `pose`, with the hearts as they are at `now`, into the view's
    // width × height at the painter's origin.
    void paint(QPainter& p, const Pose& pose, Hearts& hearts, double now, double devicePixelRatio);
    // Paints the bubble at `pose` centred on `centre`.
    void paintBubble(QPainter& p, const Pose& pose, QPointF centre, double dpr);
    // The logical size of the largest bubble image drawn (the shown one and the one it blends
    // from); empty without a bubble.
    QSizeF bubbleSize() const;
    // The shown bubble's text and its picture at the pixel ratio it was last drawn at.
    const QString& bubbleText() const { return m_bubble.text; }
    const QImage& bubbleImage() const { return m_bubble.image; }
    // The pet square in the view.
    static QRectF petSquareRect();

private:
    struct BubbleLayer {
        QString text;
        QImage image;
    };

    void paintSprite(QPainter& p, const Pose& pose, double dpr);
    QImage spriteImage(bool& smooth);
    const QImage& emojiImage(Mood mood, double dpr);
    QImage renderBubble(const QString& text, double dpr) const;

    PetState& m_state;
    BubbleLayer m_bubble;
    BubbleLayer m_oldBubble;
    double m_bubbleDpr = 0;

    QString m_stillCharacter;
    std::optional<Mood> m_stillMood;
    QImage m_still;
    bool m_stillSmooth = false;
    qint64 m_scaledKey = 0;
    QImage m_scaled;
    std::optional<Mood> m_emojiMood;
    QImage m_emoji;
};
