// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QWidget>

class QLabel;

// The last picture "Remember my day" sent, shown as it left: at its own size (scrolled when it
// is larger than the screen allows), with its pixel size and bytes under it.
class SentPictureWindow : public QWidget {
    Q_OBJECT

public:
    explicit SentPictureWindow(QWidget* parent = nullptr);

    // Shows `jpeg`, the bytes that were sent.
    void showPicture(const QByteArray& jpeg);
    // The picture as shown; null when the bytes did not decode.
    QImage picture() const;

private:
    QLabel* m_picture = nullptr;
    QLabel* m_caption = nullptr;
};
