// SPDX-License-Identifier: MIT
#include "platform/pointstring.h"

#include <QLocale>
#include <QRegularExpression>

namespace {
QString number(double v) {
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}
} // namespace

QString PointString::fromPoint(QPointF point) {
    return QStringLiteral("{%1, %2}").arg(number(point.x()), number(point.y()));
}

QPointF PointString::toPoint(const QString& text) {
    static const QRegularExpression numberPattern(
        QStringLiteral(R"([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)"));
    double values[2] = {0, 0};
    auto it = numberPattern.globalMatch(text);
    for (int i = 0; i < 2 && it.hasNext(); ++i)
        values[i] = it.next().captured().toDouble();
    return {values[0], values[1]};
}
