// SPDX-License-Identifier: MIT
#include "memory/sentpicturewindow.h"

#include "ui/panelstyle.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMargins>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

SentPictureWindow::SentPictureWindow(QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("The last picture sent"));
    setAccessibleName(windowTitle());
    m_picture = new QLabel;
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setAccessibleName(QStringLiteral("The last picture sent"));
    m_caption = PanelStyle::label(QString(), -1, true);
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_picture, 1);
    column->addWidget(m_caption);
}

void SentPictureWindow::showPicture(const QByteArray& jpeg) {
    const QImage image = QImage::fromData(jpeg, "JPEG");
    m_sent = image;
    // The whole picture at a glance: shrunk to most of the screen when it is larger.
    const QRect free = screen() ? screen()->availableGeometry()
                                : QGuiApplication::primaryScreen()->availableGeometry();
    const QSize room = (free.size() * 0.85).shrunkBy(QMargins(20, 40, 20, 40));
    const QImage shown = image.width() > room.width() || image.height() > room.height()
                             ? image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                             : image;
    m_picture->setPixmap(QPixmap::fromImage(shown));
    m_caption->setText(
        image.isNull()
            ? QStringLiteral("The kept picture could not be read.")
            : QStringLiteral("%1 × %2 pixels, %3 KB: exactly what went to your backend, after "
                             "private windows were covered and the picture was made smaller.")
                  .arg(image.width())
                  .arg(image.height())
                  .arg((jpeg.size() + 512) / 1024));
    resize((shown.size() + QSize(40, 80)).expandedTo(QSize(360, 240)));
}
