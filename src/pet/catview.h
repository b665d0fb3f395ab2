// SPDX-License-Identifier: MIT
#pragma once

#include "pet/animatedvalue.h"
#include "pet/frameclock.h"
#include "pet/hearts.h"
#include "pet/lookcue.h"
#include "pet/petpainter.h"
#include "pet/pressgesture.h"
#include "pet/reactionplayer.h"
#include "pet/shapemask.h"
#include "platform/petwindow.h"
#include "platform/scheduler.h"

#include <QImage>
#include <QList>
#include <QTransform>
#include <QWidget>

#include <array>

#include <functional>
#include <memory>
#include <optional>

class BubbleView;
class PetState;
class RandomSource;

// The pet panel's content: moves the pet's picture (breathing, bounce, gaze, the bubble's
// coming and going, the hearts of a pat, the hover dance) and turns presses into pats and
// drags. `PetPainter` draws the picture; the bubble goes to a `BubbleView` window of its own,
// which exists only while a bubble shows.
// It repaints only when the picture changes: breathing wakes it only when the sprite's drawn
// height crosses a device pixel, and the frame clock runs only while something else moves.
class CatView : public QWidget {
    Q_OBJECT

public:
    CatView(PetState& state, Scheduler& scheduler, RandomSource& random, QWidget* parent = nullptr);
    ~CatView() override;

    static constexpr int viewWidth = PetWindow::width;
    static constexpr int viewHeight = PetWindow::height;

    // Set by the host before the view is shown.
    std::function<void()> onPat;
    std::function<void(QSizeF translation)> onDragChanged;
    std::function<void()> onDragEnded;
    // Whether translucent windows blend with the desktop; without it the window gets a shape
    // mask cut from the drawn picture. Unset: always blended.
    std::function<bool()> compositorRunning;
    // The pet window's frame as the desktop shows it (Qt's logical pixels), also while it
    // glides past Qt. Unset: the window's own geometry.
    std::function<QRect()> windowFrame;

    // The pet's window moved: the bubble follows.
    void windowMoved();
    // The bubble's window while a bubble shows; null otherwise.
    QWidget* bubbleWindow() const;

    QSize sizeHint() const override { return {viewWidth, viewHeight}; }

    // Where the host sets where the sprite's images come from.
    PetPainter& painter() { return m_painter; }

    const QList<Heart>& hearts() const { return m_hearts.list(); }
    // Whether the camera of a picture just taken shows.
    bool showsLookCue() const { return m_lookCue.isShown(); }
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

    // How much larger than its own size the picture is drawn: the view's size over
    // viewWidth × viewHeight (a bigger pet), never below 1.
    double scale() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void firePat();
    void firePerk();
    void fireLook();
    void after(double seconds, std::function<void()> action);
    void bubbleChanged();
    void gazeChanged();
    void updateAccessibleText();
    void reportDrag(std::optional<QSizeF> translation);
    // Shows, moves, draws or hides the bubble's window for the picture at `now`.
    void updateBubble(double now, bool force);
    QRectF petSquareOnScreen() const;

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
    // Device pixels per unit of the picture.
    double pixelRatio() const;
    QTransform pictureTransform() const;

    PetPainter::Pose pose(double now) const;
    using PictureKey = std::array<int, 10>;
    // From this entry on, the key holds what is drawn around the pet: the hearts, the camera.
    static constexpr std::ptrdiff_t aroundThePet = 8;
    PictureKey pictureKey(double now) const;
    QRect petBounds(double now) const;

    // Paints the whole view as it looks at the current time.
    void paintFrame(QPainter& painter);
    void updateShapeMask();

    PetState& m_state;
    Scheduler& m_scheduler;
    RandomSource& m_random;
    FrameClock m_clock;
    PetPainter m_painter;
    ReactionPlayer m_reaction;
    PressGesture m_press;

    bool m_breathe = false;
    Hearts m_hearts;
    LookCue m_lookCue;
    bool m_hovering = false;

    AnimatedValue m_breath;
    AnimatedValue m_bounce;
    AnimatedValue m_gaze;
    // What the last paint drew of the gaze: a frame that would draw the same is skipped, so
    // following a moving pointer repaints a few times, not 60 a second.
    int m_paintedLeanStep = 0;
    // What the last paint drew, to the precision that shows: a frame that would draw the same
    // picture is skipped (the tail of a spring, a slow ease).
    PictureKey m_paintedKey{};
    // Something the key does not hold (a sprite frame, a mood, a bubble's text) changed
    // since the last paint.
    bool m_stale = false;
    QRect m_paintedPetBounds;
    AnimatedValue m_bubbleShown;
    AnimatedValue m_bubbleMix;
    std::unique_ptr<BubbleView> m_bubbleView;
    std::array<int, 2> m_paintedBubbleKey{};

    Timer m_breathTimer;
    // While only the gaze moves, a single timer wakes the view when the drawn lean changes.
    Timer m_gazeTimer;

    bool m_shapeMask = false;
    QImage m_buffer;
    ShapeMask m_mask;
};
