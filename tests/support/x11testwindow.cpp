// SPDX-License-Identifier: MIT
#include "x11testwindow.h"

#include <QGuiApplication>
#include <QProcess>

#include <xcb/xcb.h>

std::unique_ptr<QWidget> showX11Window(const QString& title, const QByteArray& wmClass,
                                       QRect client) {
    auto w = std::make_unique<QWidget>();
    w->setWindowTitle(title);
    // Set before the window is mapped: a resize sent while the window manager is still
    // mapping it can be lost (openbox with Qt 6.8 keeps the first size).
    if (client.isValid())
        w->setGeometry(client);
    else
        w->resize(200, 100);
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_change_property(x11->connection(), XCB_PROP_MODE_REPLACE,
                        static_cast<xcb_window_t>(w->winId()), XCB_ATOM_WM_CLASS, XCB_ATOM_STRING,
                        8, static_cast<quint32>(wmClass.size()), wmClass.constData());
    w->show();
    return w;
}

bool activateX11Window(const QWidget& window) {
    return QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                              QString::number(window.winId())}) == 0;
}
