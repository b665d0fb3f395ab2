// SPDX-License-Identifier: MIT
#include "platform/linux/qtscreens.h"

#include "platform/globalspace.h"

#include <QGuiApplication>
#include <QScreen>

QtScreens::QtScreens(QObject* parent)
    : Screens(parent) {
    for (QScreen* s : QGuiApplication::screens())
        watch(s);
    connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* s) {
        watch(s);
        Q_EMIT screensChanged();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, &Screens::screensChanged);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &Screens::screensChanged);
}

void QtScreens::watch(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, &Screens::screensChanged);
    connect(screen, &QScreen::availableGeometryChanged, this, &Screens::screensChanged);
}

double QtScreens::primaryBottom() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return 0;
    const QRect g = primary->geometry();
    return g.y() + g.height();
}

ScreenInfo QtScreens::info(const QScreen* screen) {
    const double bottom = primaryBottom();
    return ScreenInfo{screen->name(), GlobalSpace::rectFromQt(screen->geometry(), bottom),
                      GlobalSpace::rectFromQt(screen->availableGeometry(), bottom)};
}

QList<ScreenInfo> QtScreens::screens() const {
    QList<ScreenInfo> out;
    for (const QScreen* s : QGuiApplication::screens())
        out << info(s);
    return out;
}

std::optional<ScreenInfo> QtScreens::primaryScreen() const {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary || QGuiApplication::screens().isEmpty())
        return std::nullopt;
    return info(primary);
}
