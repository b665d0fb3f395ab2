// SPDX-License-Identifier: MIT
#include "memory/sentpicturewindow.h"

#include "ui/panelstyle.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

SentPictureWindow::SentPictureWindow(QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("The last picture sent"));
    setAccessibleName(windowTitle());
    m_picture = new QLabel;
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setAccessibleName(QStringLiteral("The last picture sent"));
    auto* scroll = new QScrollArea;
    scroll->setWidget(m_picture);
    scroll->setWidgetResizable(true);
    m_caption = PanelStyle::label(QString(), -1, true);
    auto* column = new QVBoxLayout(this);
    column->addWidget(scroll, 1);
    column->addWidget(m_caption);
}

void SentPictureWindow::showPicture(const QByteArray& jpeg) {
    const QImage image = QImage::fromData(jpeg, "JPEG");
    m_picture->setPixmap(QPixmap::fromImage(image));
    m_caption->setText(
        image.isNull()
            ? QStringLiteral("The kept picture could not be read.")
            : QStringLiteral("%1 × %2 pixels, %3 KB: exactly what went to your backend, after "
                             "private windows were covered and the picture was made smaller.")
                  .arg(image.width())
                  .arg(image.height())
                  .arg((jpeg.size() + 512) / 1024));
    // As large as the picture, within most of the screen.
    const QRect free = screen() ? screen()->availableGeometry()
                                : QGuiApplication::primaryScreen()->availableGeometry();
    const QSize wanted = image.size() + QSize(40, 80);
    resize(wanted.boundedTo(free.size() * 0.9).expandedTo(QSize(360, 240)));
}

QImage SentPictureWindow::picture() const {
    return m_picture->pixmap().toImage();
}
