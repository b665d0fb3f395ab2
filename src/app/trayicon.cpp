// SPDX-License-Identifier: MIT
#include "app/trayicon.h"

#include "app/glyphiconengine.h"
#include "app/menuitems.h"
#include "platform/trace.h"

TrayIcon::TrayIcon(std::function<void(QMenu&)> fillMenu, QObject* parent)
    : QObject(parent)
    , m_fillMenu(std::move(fillMenu)) {
    // The desktop asks for the menu when it opens it (XEmbed: on the right press; SNI: with
    // AboutToShow), so it is rebuilt from the current state every time.
    connect(&m_menu, &QMenu::aboutToShow, this, &TrayIcon::refillMenu);
    m_trayIcon.setIcon(glyphIcon(glyph));
    m_trayIcon.setToolTip(toolTip);
    m_trayIcon.setContextMenu(&m_menu);
    connect(&m_trayIcon, &QSystemTrayIcon::activated, this, &TrayIcon::activated);
    m_trayIcon.show();
    TAMSEL_TRACE() << "StatusItem.available = " << (trayAvailable() ? "true" : "false");
}

bool TrayIcon::trayAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

QIcon TrayIcon::glyphIcon(const QString& text) {
    return QIcon(new GlyphIconEngine(text));
}

void TrayIcon::activated(QSystemTrayIcon::ActivationReason reason) {
    // The right press opens the menu by itself; only a left click is ours to answer.
    if (reason != QSystemTrayIcon::Trigger)
        return;
    TAMSEL_TRACE() << "StatusItem.click = left";
    if (onLeftClick)
        onLeftClick();
}

void TrayIcon::refillMenu() {
    m_menu.clear();
    if (m_fillMenu)
        m_fillMenu(m_menu);
    TAMSEL_TRACE() << "StatusMenu.items = " << MenuItems::describe(m_menu);
}
