// SPDX-License-Identifier: MIT
#pragma once

// A stand-in for the image model behind the image endpoint: draws a 1024 x 1024 chibi mascot
// for a prompt, with the accessories its pose asks for, so the add-character window can be
// tried and measured without a model server.

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

namespace Mascot {

inline bool asks(const QString& prompt, const char* what) {
    return prompt.contains(QLatin1String(what), Qt::CaseInsensitive);
}

inline void closedEyes(QPainter& p, const QPen& outline, bool happy) {
    p.setPen(outline);
    p.setBrush(Qt::NoBrush);
    for (const int x : {420, 604}) {
        if (happy)
            p.drawArc(QRectF(x - 40, 470, 80, 60), 0, 180 * 16);
        else
            p.drawArc(QRectF(x - 40, 450, 80, 60), 180 * 16, 180 * 16);
    }
}

inline QImage draw(const QString& prompt) {
    QImage image(1024, 1024, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(45, 30, 40);
    const QPen outline(ink, 16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QColor skin(250, 212, 178);
    const bool blinking = asks(prompt, "soft blink");
    const bool happy = asks(prompt, "happily closed") || asks(prompt, "upward curved");
    const bool sleepy = asks(prompt, "Zzz");

    // Body, then the head over it: the head is about 60% of the figure.
    p.setPen(outline);
    p.setBrush(asks(prompt, "blazer") ? QColor(40, 50, 90) : QColor(240, 140, 90));
    p.drawRoundedRect(QRectF(332, 640, 360, 300), 120, 120);
    p.setBrush(skin);
    p.drawEllipse(QPointF(512, 430), 270, 260);
    QPainterPath hair;
    hair.moveTo(250, 420);
    hair.cubicTo(240, 120, 784, 120, 774, 420);
    hair.cubicTo(700, 300, 560, 260, 420, 300);
    hair.cubicTo(330, 330, 280, 380, 250, 420);
    p.setBrush(QColor(90, 55, 40));
    p.drawPath(hair);

    if (blinking || happy || sleepy) {
        closedEyes(p, outline, happy);
    } else {
        p.setPen(Qt::NoPen);
        for (const int x : {420, 604}) {
            p.setBrush(ink);
            p.drawEllipse(QPointF(x, 500), 38, 44);
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(x + 12, 486), 13, 13);
        }
    }
    if (happy) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(245, 130, 150));
        p.drawEllipse(QPointF(360, 575), 48, 28);
        p.drawEllipse(QPointF(664, 575), 48, 28);
    }
    p.setPen(outline);
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(472, 560, 80, 50), 200 * 16, 140 * 16);

    if (asks(prompt, "glasses")) {
        p.drawEllipse(QPointF(420, 500), 66, 62);
        p.drawEllipse(QPointF(604, 500), 66, 62);
        p.drawLine(QPointF(486, 495), QPointF(538, 495));
    }
    if (asks(prompt, "lightbulb")) {
        p.setBrush(QColor(255, 220, 60));
        p.drawEllipse(QPointF(820, 150), 62, 62);
        p.setBrush(QColor(170, 170, 170));
        p.drawRect(QRectF(795, 205, 50, 36));
    }
    if (asks(prompt, "headphones")) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ink, 30, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(230, 150, 564, 520), 10 * 16, 160 * 16);
        p.setPen(outline);
        p.setBrush(asks(prompt, "big headphones") ? QColor(220, 60, 90) : QColor(80, 160, 220));
        p.drawRoundedRect(QRectF(212, 380, 70, 140), 30, 30);
        p.drawRoundedRect(QRectF(742, 380, 70, 140), 30, 30);
    }
    if (asks(prompt, "speech bubble")) {
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(790, 90, 190, 120), 50, 50);
        p.drawText(QRectF(790, 90, 190, 120), Qt::AlignCenter, QStringLiteral("..."));
    }
    if (asks(prompt, "smartphone")) {
        p.setBrush(QColor(50, 50, 60));
        p.drawRoundedRect(QRectF(462, 700, 100, 160), 16, 16);
    }
    if (asks(prompt, "paintbrush")) {
        p.setBrush(QColor(230, 190, 120));
        p.drawEllipse(QRectF(690, 700, 170, 120));
        p.setPen(QPen(QColor(150, 90, 40), 20, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(300, 860), QPointF(200, 700));
    }
    if (asks(prompt, "music note") || sleepy) {
        QFont font = p.font();
        font.setPixelSize(150);
        font.setBold(true);
        p.setFont(font);
        p.setPen(ink);
        p.drawText(QRectF(760, 60, 260, 220), Qt::AlignCenter,
                   sleepy ? QStringLiteral("Zzz") : QStringLiteral("♪"));
    }
    return image;
}

// What the endpoint answers: a blink keeps the picture it was sent and closes its eyes; any
// other prompt draws afresh.
inline QImage answer(const QString& prompt, const QByteArray& sentPicture) {
    QImage sent = QImage::fromData(sentPicture);
    if (!asks(prompt, "soft blink") || sent.size() != QSize(1024, 1024))
        return draw(prompt);
    sent = sent.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&sent);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 212, 178));
    for (const int x : {420, 604})
        p.drawEllipse(QPointF(x, 500), 48, 54);
    closedEyes(p, QPen(QColor(45, 30, 40), 16, Qt::SolidLine, Qt::RoundCap), false);
    return sent;
}

} // namespace Mascot
