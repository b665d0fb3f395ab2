// SPDX-License-Identifier: MIT
#pragma once

#include "pet/petpainter.h"

#include <QRectF>
#include <QWidget>

// The pet's speech bubble in a small window of its own, so a bubble of up to four lines is
// never cut by the pet's window and the pet's window never changes size or place for it. It
// takes no input and no focus, exists only while a bubble shows, and stands over the pet, or
// under it where the screen's top leaves no room, moved in from the screen's sides.
class BubbleView : public QWidget {
    Q_OBJECT
public:
    explicit BubbleView(PetPainter& painter);

    // Where the window of a bubble of `bubble` size goes (its frame, Qt's y-down logical
    // pixels) for a pet square at `petSquare` on a screen whose free area is `screen`: centred
    // over the pet square, else under it, always inside the screen when it fits there.
    static QRectF frameFor(QSizeF bubble, const QRectF& petSquare, const QRectF& screen);
    // The window's size for the painter's bubble, with room for the springs' overshoot.
    static QSizeF windowSize(QSizeF bubble);

    // Shows the bubble at `pose` beside the pet square (global, Qt's logical pixels).
    void showAt(const PetPainter::Pose& pose, const QRectF& petSquare, bool shapeMask);
    // Moves the shown bubble beside the pet square where it now stands; its picture stays.
    void follow(const QRectF& petSquare);
    // Draws `pose` again where the window is.
    void setPose(const PetPainter::Pose& pose);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect frameBeside(const QRectF& petSquare) const;
    void updateMask();

    PetPainter& m_painter;
    PetPainter::Pose m_pose;
    bool m_shapeMask = false;
    qint64 m_maskKey = 0;
};
