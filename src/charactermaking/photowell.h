// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QWidget>

// A 90-pixel rounded square: the chosen photo filling it (cropped to the square), or a
// picture-with-a-plus sign while there is none.
class PhotoWell : public QWidget {
    Q_OBJECT

public:
    explicit PhotoWell(QWidget* parent = nullptr);

    void setPhoto(const QImage& photo);
    bool hasPhoto() const { return !m_shown.isNull(); }

    static constexpr int side = 90;
    static constexpr double cornerRadius = 12;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawPlaceholder(QPainter& p, const QColor& color) const;

    QImage m_shown; // the photo already scaled and cropped to the well
};
