// SPDX-License-Identifier: MIT
#include "platform/linux/dialogimagefilechooser.h"

#include <QCoro/QCoroSignal>
#include <QFileDialog>
#include <QImageReader>
#include <QPointer>
#include <QStandardPaths>

QString DialogImageFileChooser::imageFilter() {
    QStringList patterns;
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    for (const QByteArray& format : formats) {
        const QString suffix = QString::fromLatin1(format);
        patterns << QStringLiteral("*.") + suffix.toLower()
                 << QStringLiteral("*.") + suffix.toUpper();
    }
    patterns.removeDuplicates();
    return QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' ')));
}

QCoro::Task<QString> DialogImageFileChooser::chooseImageFile(QWidget* parent) {
    QPointer<QFileDialog> dialog = new QFileDialog(
        parent, QString(), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
        imageFilter());
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->open();
    const auto result = co_await qCoro(dialog.data(), &QFileDialog::finished);
    if (!dialog)
        co_return QString();
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    co_return result == QDialog::Accepted ? files.value(0) : QString();
}
