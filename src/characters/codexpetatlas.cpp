// SPDX-License-Identifier: MIT
#include "characters/codexpetatlas.h"

#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageReader>

namespace {

using ClipCache = QHash<QString, QHash<PetAnimationState, PetAnimationClip>>;

ClipCache& clipCache() {
    static ClipCache cache;
    return cache;
}

} // namespace

const CodexPetAtlas::RowSpec* CodexPetAtlas::rowSpec(const PetAnimationState& state) {
    static const QHash<PetAnimationState, RowSpec> table = [] {
        const auto row = [](int index, std::initializer_list<int> millis) {
            QList<double> durations;
            for (int m : millis)
                durations << ms(m);
            return RowSpec{index, static_cast<int>(durations.size()), durations};
        };
        QHash<PetAnimationState, RowSpec> t;
        const auto add = [&t](const char* name, RowSpec spec) {
            t.insert(PetAnimationState(QString::fromLatin1(name)), std::move(spec));
        };
        add("idle", row(0, {280, 110, 110, 140, 140, 320}));
        add("running-right", row(1, {120, 120, 120, 120, 120, 120, 120, 220}));
        add("running-left", row(2, {120, 120, 120, 120, 120, 120, 120, 220}));
        add("waving", row(3, {140, 140, 140, 280}));
        add("jumping", row(4, {140, 140, 140, 140, 280}));
        add("failed", row(5, {140, 140, 140, 140, 140, 140, 140, 240}));
        add("waiting", row(6, {150, 150, 150, 150, 150, 260}));
        add("running", row(7, {120, 120, 120, 120, 120, 220}));
        add("review", row(8, {150, 150, 150, 150, 150, 280}));
        return t;
    }();
    const auto it = table.constFind(state);
    return it == table.constEnd() ? nullptr : &*it;
}

std::optional<QSize> CodexPetAtlas::pixelSize(const QString& path) {
    // size() answers from the header alone (PNG, WebP); the pixels are never decoded here.
    const QSize size = QImageReader(path).size();
    if (!size.isValid())
        return std::nullopt;
    return size;
}

bool CodexPetAtlas::isValidSpritesheet(const QString& path) {
    if (!QFileInfo::exists(path))
        return false;
    const auto size = pixelSize(path);
    return size && *size == QSize(columns * cellWidth, rows * cellHeight);
}

std::optional<PetAnimationClip> CodexPetAtlas::clip(const CodexPetPackage& package,
                                                    const PetAnimationState& state) {
    ClipCache& cache = clipCache();
    if (const auto forRoot = cache.constFind(package.root); forRoot != cache.constEnd())
        if (const auto hit = forRoot->constFind(state); hit != forRoot->constEnd())
            return *hit;
    const RowSpec* spec = rowSpec(state);
    if (!spec)
        return std::nullopt;
    const QImage sheet = QImageReader(package.spritesheetFile()).read();
    if (sheet.isNull())
        return std::nullopt; // not cached: a later call tries again
    const int cw = sheet.width() / columns;
    const int ch = sheet.height() / rows;
    QList<QImage> frames;
    for (int i = 0; i < spec->usedColumns; ++i) {
        if (cw <= 0 || ch <= 0)
            continue;
        QImage cell = sheet.copy(i * cw, spec->row * ch, cw, ch);
        if (cell.size() != QSize(cellWidth, cellHeight))
            cell =
                cell.scaled(cellWidth, cellHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        frames << cell.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    if (frames.size() != spec->usedColumns)
        return std::nullopt;
    PetAnimationClip clip{package.manifest.id + QLatin1Char(':') + state.rawValue, frames,
                          spec->durations, 6, true};
    cache[package.root].insert(state, clip);
    return clip;
}

void CodexPetAtlas::clearCache() {
    clipCache().clear();
}
