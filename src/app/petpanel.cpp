// SPDX-License-Identifier: MIT
#include "app/petpanel.h"

#include "platform/trace.h"

#include <QMouseEvent>

PetPanel::PetPanel(QWidget* parent)
    : QWidget(parent) {
    onRightClick = nullptr;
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
        if (onRightClick)
            onRightClick(event);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void PetPanel::resizeEvent(QResizeEvent* event) {
    if (m_content)
        m_content->setGeometry(rect());
    QWidget::resizeEvent(event);
}

bool PetPanel::event(QEvent* event) {
    // The first paint of the panel is the first frame the user sees.
    if (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Paint) {
        if (!m_exposedOnce) {
            m_exposedOnce = true;
            TAMSEL_TRACE() << "PetPanel.firstFrame";
        }
    }
    return QWidget::event(event);
}
