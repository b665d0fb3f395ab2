// SPDX-License-Identifier: MIT
#pragma once

#include <QPointF>
#include <QSizeF>

#include <optional>

class Scheduler;

// Tells a press on the pet apart into a pat or a drag. A press that moves more than 10
// logical pixels drags; a quick flick (under 0.2 s and 24 logical pixels) still pats.
// Positions are on the screen: the window follows the pointer while dragged.
class PressGesture {
public:
    // How a press ended: a drag under way ends before a pat.
    struct Ending {
        bool endsDrag = false;
        bool pats = false;
    };

    explicit PressGesture(Scheduler& scheduler);

    bool isPressed() const { return m_origin.has_value(); }
    // The press and the pointer's moves while it lasts answer the drag's translation once the
    // press has become a drag.
    std::optional<QSizeF> press(QPointF position);
    std::optional<QSizeF> move(QPointF position);
    Ending release(QPointF position);

private:
    std::optional<QSizeF> dragChanged(QPointF translation);

    Scheduler& m_scheduler;
    std::optional<QPointF> m_origin;
    std::optional<double> m_pressStart;
    bool m_didDrag = false;
};
