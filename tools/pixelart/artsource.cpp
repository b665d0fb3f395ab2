// SPDX-License-Identifier: MIT
#include "artsource.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

namespace {
constexpr QChar transparent = QLatin1Char('.');
}

bool ArtSource::load(const QString& root, const QString& character) {
    m_root = root;
    m_characterDir = root + QLatin1Char('/') + character;
    m_error.clear();
    m_palette.clear();
    m_layers.clear();
    m_poses.clear();
    m_poseOrder.clear();
    if (!loadPalette(root + QStringLiteral("/palette.txt")))
        return false;
    const QString ownPalette = m_characterDir + QStringLiteral("/palette.txt");
    if (QFileInfo::exists(ownPalette) && !loadPalette(ownPalette))
        return false;
    return loadPoses(m_characterDir + QStringLiteral("/poses.txt"));
}

QImage ArtSource::compose(const QString& pose) const {
    QImage image(gridSize, gridSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (const QString& name : m_poses.value(pose)) {
        const Layer& layer = m_layers[name];
        for (int row = 0; row < layer.rows.size(); ++row) {
            const QString& cells = layer.rows[row];
            for (int column = 0; column < cells.size(); ++column) {
                if (cells[column] != transparent)
                    image.setPixel(layer.origin + QPoint(column, row), m_palette[cells[column]]);
            }
        }
    }
    return image;
}

bool ArtSource::loadPalette(const QString& path) {
    QList<int> numbers;
    bool ok = false;
    const QStringList lines = contentLines(path, &numbers, &ok);
    if (!ok)
        return fail(path, 0, QStringLiteral("cannot read"));
    static const QRegularExpression entry(QStringLiteral("^(\\S)\\s+([0-9a-fA-F]{6})(\\s.*)?$"));
    for (int i = 0; i < lines.size(); ++i) {
        const auto match = entry.match(lines[i]);
        if (!match.hasMatch())
            return fail(path, numbers[i], QStringLiteral("expected \"<char> <rrggbb> [name]\""));
        const QChar key = match.captured(1)[0];
        if (key == transparent || key == QLatin1Char('#'))
            return fail(path, numbers[i], QStringLiteral("'.' and '#' are reserved"));
        m_palette.insert(key, 0xff000000u | match.captured(2).toUInt(nullptr, 16));
    }
    return true;
}

bool ArtSource::loadLayer(const QString& name) {
    if (m_layers.contains(name))
        return true;
    QString path = m_characterDir + QLatin1Char('/') + name + QStringLiteral(".txt");
    if (!QFileInfo::exists(path))
        path = m_root + QStringLiteral("/common/") + name + QStringLiteral(".txt");
    QList<int> numbers;
    bool ok = false;
    QStringList lines = contentLines(path, &numbers, &ok);
    if (!ok)
        return fail(path, 0, QStringLiteral("no such layer"));
    Layer layer;
    static const QRegularExpression at(QStringLiteral("^at\\s+(\\d+)\\s+(\\d+)$"));
    if (const auto match = at.match(lines.value(0)); match.hasMatch()) {
        layer.origin = QPoint(match.captured(1).toInt(), match.captured(2).toInt());
        lines.removeFirst();
        numbers.removeFirst();
    }
    if (layer.origin.y() + lines.size() > gridSize)
        return fail(path, numbers.value(0), QStringLiteral("layer runs off the bottom"));
    for (int i = 0; i < lines.size(); ++i) {
        if (layer.origin.x() + lines[i].size() > gridSize)
            return fail(path, numbers[i], QStringLiteral("row runs off the right edge"));
        for (const QChar cell : lines[i]) {
            if (cell != transparent && !m_palette.contains(cell))
                return fail(path, numbers[i],
                            QStringLiteral("'%1' is not in the palette").arg(cell));
        }
    }
    layer.rows = lines;
    m_layers.insert(name, layer);
    return true;
}

bool ArtSource::loadPoses(const QString& path) {
    QList<int> numbers;
    bool ok = false;
    const QStringList lines = contentLines(path, &numbers, &ok);
    if (!ok)
        return fail(path, 0, QStringLiteral("cannot read"));
    static const QRegularExpression space(QStringLiteral("\\s+"));
    for (int i = 0; i < lines.size(); ++i) {
        const int equals = lines[i].indexOf(QLatin1Char('='));
        const QString pose = lines[i].left(equals).trimmed();
        const QStringList words = lines[i].mid(equals + 1).split(space, Qt::SkipEmptyParts);
        if (equals < 0 || pose.isEmpty() || pose.contains(space) || words.isEmpty())
            return fail(path, numbers[i], QStringLiteral("expected \"pose = layer ...\""));
        if (m_poses.contains(pose))
            return fail(path, numbers[i], QStringLiteral("pose %1 is listed twice").arg(pose));
        QStringList stack = words;
        if (words.size() == 4 && words[1] == QLatin1String("swap")) {
            if (!m_poses.contains(words[0]))
                return fail(path, numbers[i],
                            QStringLiteral("%1 is not listed above").arg(words[0]));
            stack = m_poses.value(words[0]);
            const qsizetype at = stack.indexOf(words[2]);
            if (at < 0)
                return fail(path, numbers[i],
                            QStringLiteral("%1 has no layer %2").arg(words[0], words[2]));
            stack[at] = words[3];
        }
        for (const QString& layer : std::as_const(stack)) {
            if (!loadLayer(layer))
                return false;
        }
        m_poses.insert(pose, stack);
        m_poseOrder << pose;
    }
    return true;
}

bool ArtSource::fail(const QString& path, int line, const QString& message) {
    m_error = line > 0 ? QStringLiteral("%1:%2: %3").arg(path).arg(line).arg(message)
                       : QStringLiteral("%1: %2").arg(path, message);
    return false;
}

// The non-blank, non-comment lines of a file, right-trimmed, with their 1-based numbers.
QStringList ArtSource::contentLines(const QString& path, QList<int>* lineNumbers, bool* ok) {
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly | QIODevice::Text);
    QStringList lines;
    QTextStream in(&file);
    for (int number = 1; *ok && !in.atEnd(); ++number) {
        QString line = in.readLine();
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        lines << line;
        *lineNumbers << number;
    }
    return lines;
}
