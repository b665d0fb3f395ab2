// SPDX-License-Identifier: MIT
#include "app/petpanel.h"

#include "platform/trace.h"

#include <QKeyEvent>
#include <QMouseEvent>

PetPanel::PetPanel(QWidget* parent)
    : QWidget(parent) {
    setWindowTitle(QStringLiteral("Quib"));
    resize(width, height);
}

void PetPanel::setContentView(QWidget* view) {
    m_content = view;
    view->setParent(this);
    view->setGeometry(rect());
    // A right press on the view reaches the panel.
    view->setContextMenuPolicy(Qt::NoContextMenu);
}

void PetPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        if (onMenu)
            onMenu(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void PetPanel::keyPressEvent(QKeyEvent* event) {
    const bool menuKey = event->key() == Qt::Key_Menu ||
                         (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
    if (!menuKey) {
        QWidget::keyPressEvent(event);
        return;
    }
    // From the keyboard the menu opens over the pet's middle.
    if (onMenu)
        onMenu(mapToGlobal(rect().center()));
    event->accept();
}

void PetPanel::resizeEvent(QResizeEvent* event) {
    if (m_content)
        m_content->setGeometry(rect());
    QWidget::resizeEvent(event);
}

bool PetPanel::event(QEvent* event) {
    // The first paint of the panel is the first frame the user sees.
    bool first = false;
    if (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Paint) {
        if (!m_exposedOnce) {
            m_exposedOnce = true;
            first = true;
            TAMSEL_TRACE() << "PetPanel.firstFrame";
        }
    }
    const bool handled = QWidget::event(event);
    // Queued, so whatever waits for the frame starts after it is on its way to the screen.
    if (first)
        QMetaObject::invokeMethod(this, &PetPanel::firstFrameShown, Qt::QueuedConnection);
    return handled;
}
