// SPDX-License-Identifier: MIT
#include "app/petplacement.h"

#include "movement/cursorreactor.h"
#include "movement/roamer.h"
#include "movement/screengeometry.h"
#include "platform/petwindow.h"
#include "platform/pointer.h"
#include "platform/pointstring.h"
#include "platform/screens.h"
#include "platform/settingsstore.h"

PetPlacement::PetPlacement(PetWindow& panel, Roamer& roamer, CursorReactor& reactor,
                           Screens& screens, Pointer& pointer, SettingsStore& settings)
    : m_panel(panel)
    , m_roamer(roamer)
    , m_reactor(reactor)
    , m_screens(screens)
    , m_pointer(pointer)
    , m_settings(settings) {}

void PetPlacement::place(QSizeF size) {
    const QVariant saved = m_settings.value(Roamer::posKey);
    if (saved.isValid()) {
        const QPointF point = PointString::toPoint(saved.toString());
        if (visibleSomewhere(point, size)) {
            m_panel.move(point);
            return;
        }
    }
    const auto main = m_screens.primaryScreen();
    if (!main)
        return;
    m_panel.move(topRightCorner(main->availableGeometry, size));
}

QPointF PetPlacement::topRightCorner(const QRectF& availableGeometry, QSizeF size) {
    // 20 logical pixels in from the right, 8 down from the top of the visible area.
    return {availableGeometry.x() + availableGeometry.width() - size.width() - 20,
            availableGeometry.y() + availableGeometry.height() - size.height() - 8};
}

bool PetPlacement::visibleSomewhere(QPointF origin, QSizeF size) const {
    return ScreenGeometry::centerOnScreen(QRectF(origin, size), m_screens);
}

void PetPlacement::screensChanged() {
    const QRectF frame = m_panel.geometry();
    if (visibleSomewhere(frame.topLeft(), frame.size()))
        return;
    const auto main = m_screens.primaryScreen();
    if (!main)
        return;
    m_panel.move(topRightCorner(main->availableGeometry, frame.size()));
}

void PetPlacement::drag(QSizeF) {
    const QPointF pointer = m_pointer.location();
    if (!m_dragging) {
        m_dragging = true;
        m_roamer.setDragging(true);
        m_roamer.cancelGlide();
        const QPointF origin = m_panel.geometry().topLeft();
        m_grabOffset = QSizeF(pointer.x() - origin.x(), pointer.y() - origin.y());
    }
    m_panel.move(QPointF(pointer.x() - m_grabOffset.width(), pointer.y() - m_grabOffset.height()));
}

void PetPlacement::endDrag() {
    m_dragging = false;
    m_roamer.setDragging(false);
    m_roamer.rememberOrigin();
    m_reactor.ensureRunning();
}
