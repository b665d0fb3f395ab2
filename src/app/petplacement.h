// SPDX-License-Identifier: MIT
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

class CursorReactor;
class PetWindow;
class Pointer;
class Roamer;
class Screens;
class SettingsStore;

// Where the pet's window stands: its first place (where the user left it, else near the
// top-right corner of the primary screen), back on a screen when the screens change, and
// under the pointer while the user drags it.
class PetPlacement {
public:
    PetPlacement(PetWindow& panel, Roamer& roamer, CursorReactor& reactor, Screens& screens,
                 Pointer& pointer, SettingsStore& settings);

    // The first place of a window of `size`.
    void place(QSizeF size);
    // Whether the centre of a window at `origin` lies on some screen.
    bool visibleSomewhere(QPointF origin, QSizeF size) const;
    // Brings a window the change left off every screen back, without remembering the place.
    void screensChanged();

    bool dragging() const { return m_dragging; }
    // Follows the pointer itself, so the grab point stays under it whatever the view reports.
    void drag(QSizeF translation);
    // Remembers where the drag ended.
    void endDrag();

private:
    static QPointF topRightCorner(const QRectF& availableGeometry, QSizeF size);

    PetWindow& m_panel;
    Roamer& m_roamer;
    CursorReactor& m_reactor;
    Screens& m_screens;
    Pointer& m_pointer;
    SettingsStore& m_settings;
    bool m_dragging = false;
    QSizeF m_grabOffset{0, 0};
};
