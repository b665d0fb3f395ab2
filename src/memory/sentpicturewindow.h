// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>
#include <QWidget>

class QLabel;

// The last picture "Remember my day" sent, shown as it left (shrunk only to fit the screen),
// with its pixel size and bytes under it.
class SentPictureWindow : public QWidget {
    Q_OBJECT

public:
    explicit SentPictureWindow(QWidget* parent = nullptr);

    // Shows `jpeg`, the bytes that were sent.
    void showPicture(const QByteArray& jpeg);
    // The picture as it was sent; null when the bytes did not decode.
    QImage picture() const { return m_sent; }

private:
    QImage m_sent;
    QLabel* m_picture = nullptr;
    QLabel* m_caption = nullptr;
};
