// SPDX-License-Identifier: MIT
#include "app/trayicon.h"

#include "app/menuitems.h"
#include "platform/trace.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPixmap>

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
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QFont font(QStringLiteral("Noto Color Emoji"));
        // The colour glyphs fill about 90 % of their em square.
        font.setPixelSize(size * 9 / 10);
        painter.setFont(font);
        painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, text);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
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
