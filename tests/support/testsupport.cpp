// SPDX-License-Identifier: MIT
#include "testsupport.h"

#include <QProcess>
#include <QStandardPaths>

QImage solidImage(const QColor& color, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

bool startPrivateBus(QProcess& daemon, QString* address, QString* whyNot) {
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
        *whyNot = QStringLiteral("dbus-daemon is not installed (apt-get install dbus)");
        return false;
    }
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"),
                  QStringLiteral("--print-address=1")});
    if (!daemon.waitForReadyRead(5000)) {
        *whyNot = QStringLiteral("no private D-Bus bus");
        return false;
    }
    *address = QString::fromUtf8(daemon.readLine()).trimmed();
    return true;
}
