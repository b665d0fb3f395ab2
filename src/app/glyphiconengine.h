// SPDX-License-Identifier: MIT
#pragma once

#include <QIconEngine>
#include <QPixmap>
#include <QString>

#include <map>
#include <utility>

// An icon that draws a text (an emoji) with the colour emoji font at the size it is asked
// for, when it is asked: a desktop without a tray never has it drawn, and a tray draws only
// the sizes it shows.
class GlyphIconEngine : public QIconEngine {
public:
    explicit GlyphIconEngine(QString text);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    // The usual tray sizes, for trays that pick among the sizes an icon offers.
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;

private:
    QString m_text;
    std::map<std::pair<int, int>, QPixmap> m_drawn; // by width and height
};
