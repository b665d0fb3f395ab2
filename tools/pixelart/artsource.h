// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>

// One character's pixel-art source: palettes, layers and the poses that stack them.
//
// <root>/palette.txt and <root>/<character>/palette.txt map one character to a colour
// ("k 2b1b17 outline"); '.' is transparent. A layer file <name>.txt holds rows of palette
// characters, placed at the grid point of an optional "at X Y" line; layers are looked up
// in the character's folder, then in <root>/common. <root>/<character>/poses.txt lists
// "pose = layer layer ..." (bottom first) or "pose = other swap old new", which is the other
// pose with one layer exchanged. Lines starting with '#' are comments everywhere.
class ArtSource {
public:
    static constexpr int gridSize = 64;

    // Reads and checks everything; false with error() set on the first problem.
    bool load(const QString& root, const QString& character);
    QString error() const { return m_error; }

    // In the order poses.txt lists them.
    QStringList poseNames() const { return m_poseOrder; }
    // The pose on a transparent gridSize × gridSize canvas (Format_ARGB32).
    QImage compose(const QString& pose) const;

private:
    struct Layer {
        QPoint origin;
        QStringList rows;
    };

    bool loadPalette(const QString& path);
    bool loadLayer(const QString& name);
    bool loadPoses(const QString& path);
    bool fail(const QString& path, int line, const QString& message);
    static QStringList contentLines(const QString& path, QList<int>* lineNumbers, bool* ok);

    QString m_root;
    QString m_characterDir;
    QString m_error;
    QHash<QChar, QRgb> m_palette;
    QHash<QString, Layer> m_layers;
    QHash<QString, QStringList> m_poses;
    QStringList m_poseOrder;
};
