// SPDX-License-Identifier: MIT
#pragma once

#include "pet/animatedvalue.h"
#include "pet/frameclock.h"
#include "pet/hearts.h"
#include "pet/mood.h"
#include "pet/reactiondances.h"
#include "pet/shapemask.h"
#include "platform/petwindow.h"
#include "platform/scheduler.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QWidget>

#include <array>

#include <functional>
#include <optional>

class PetState;
class RandomSource;

// The pet panel's content: paints the sprite with its breathing, bounce and gaze, the speech
// bubble above it, the hearts of a pat and the hover dance, and tells presses apart into pats
// and drags.
// It repaints only when the picture changes: breathing wakes it only when the sprite's drawn
// height crosses a device pixel, and the frame clock runs only while something else moves.
class CatView : public QWidget {
    Q_OBJECT

public:
    CatView(PetState& state, Scheduler& scheduler, RandomSource& random, QWidget* parent = nullptr);
    ~CatView() override;

    static constexpr double petSize = 60;
    static constexpr int viewWidth = PetWindow::width;
    static constexpr int viewHeight = PetWindow::height;

    // Set by the host before the view is shown.
    std::function<void()> onPat;
    std::function<void(QSizeF translation)> onDragChanged;
    std::function<void()> onDragEnded;
    // The still image of a character in a mood; a null image when there is none.
    std::function<QImage(const QString& characterId, Mood mood)> stillImage;
    // Whether a character's images are smoothed when scaled (pet packages) rather than
    // kept pixel-crisp (pixel-art folder characters).
    std::function<bool(const QString& characterId)> smoothScaling;
    // Whether translucent windows blend with the desktop; without it the window gets a shape
    // mask cut from the drawn picture. Unset: always blended.
    std::function<bool()> compositorRunning;

    QSize sizeHint() const override { return {viewWidth, viewHeight}; }

    const QList<Heart>& hearts() const { return m_hearts.list(); }
    bool isHovering() const { return m_hovering; }
    bool isBreathing() const { return m_breathe; }
    bool isShapeMasked() const { return m_shapeMask; }
    // Whether the frame clock runs, i.e. something other than breathing moves.
    bool isAnimating() const { return m_clock.isRunning(); }
    // The reaction values at the current time.
    double reactRot() const;
    double reactX() const;
    double reactY() const;
    double reactScale() const;
    // How far the current bounce has squashed the pet: 0 at rest, 1 fully.
    double bounceAmount() const;
    double gaze() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct BubbleLayer {
        QString text;
        QImage image;
    };

    void firePat();
    void firePerk();
    void playReaction();
    void stopReaction();
    void applyStep(const ReactionStep& step);
    void after(double seconds, std::function<void()> action);
    AnimatedValue& reaction(ReactionStep::Prop prop);
    void bubbleChanged();
    void gazeChanged();

    void dragChanged(QPointF translation);
    void dragEnded(QPointF translation);

    // Something changed: show it and keep the frame clock going while it moves.
    void kick();
    bool frame();
    bool moving(double now) const;
    bool movingBesidesGaze(double now) const;
    int leanStep(double now) const;
    void scheduleGazeStep(double notBefore = 0);
    void refresh();
    void paintNow();
    void armBreathTimer();
    int breathLevel(double now) const;
    double squareHeightInPixels() const;

    using PictureKey = std::array<int, 11>;
    // From this entry on, the key holds what is drawn around the pet: the bubble, the hearts.
    static constexpr std::ptrdiff_t aroundThePet = 8;
    PictureKey pictureKey(double now) const;
    QTransform petTransform(double now) const;
    QRect petBounds(const QTransform& pet) const;

    // Paints the whole view as it looks at the current time.
    void paintFrame(QPainter& painter);
    void paintBubble(QPainter& p, double now);
    void paintSprite(QPainter& p, const QRectF& square, double now);
    QImage spriteImage(bool& smooth);
    const QImage& emojiImage(Mood mood);
    QImage renderBubble(const QString& text) const;
    void updateShapeMask();

    PetState& m_state;
    Scheduler& m_scheduler;
    RandomSource& m_random;
    FrameClock m_clock;

    bool m_breathe = false;
    Hearts m_hearts;
    bool m_didDrag = false;
    std::optional<double> m_pressStart;
    bool m_hovering = false;

    AnimatedValue m_breath;
    AnimatedValue m_bounce;
    AnimatedValue m_gaze;
    // What the last paint drew of the gaze and the breath: a frame that would draw the
    // same is skipped, so following a moving pointer repaints a few times, not 60 a second.
    int m_paintedLeanStep = 0;
    int m_paintedBreathLevel = -1;
    // What the last paint drew, to the precision that shows: a frame that would draw the same
    // picture is skipped (the tail of a spring, a slow ease).
    PictureKey m_paintedKey{};
    // Something the key does not hold (a sprite frame, a mood, a bubble's text) changed
    // since the last paint.
    bool m_stale = false;
    QRect m_paintedPetBounds;
    AnimatedValue m_reactRot;
    AnimatedValue m_reactX;
    AnimatedValue m_reactY;
    AnimatedValue m_reactScale;
    AnimatedValue m_bubbleShown;
    AnimatedValue m_bubbleMix;
    BubbleLayer m_bubble;
    BubbleLayer m_oldBubble;
    double m_bubbleDpr = 0;

    std::optional<QPointF> m_pressOrigin;
    Timer m_breathTimer;
    // While only the gaze moves, a single timer wakes the view when the drawn lean changes.
    Timer m_gazeTimer;

    // Caches, so that a frame allocates nothing.
    QString m_stillCharacter;
    std::optional<Mood> m_stillMood;
    QImage m_still;
    bool m_stillSmooth = false;
    qint64 m_scaledKey = 0;
    QImage m_scaled;
    std::optional<Mood> m_emojiMood;
    QImage m_emoji;

    bool m_shapeMask = false;
    QImage m_buffer;
    ShapeMask m_mask;
};
