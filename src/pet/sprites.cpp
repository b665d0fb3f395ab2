// SPDX-License-Identifier: MIT
#include "pet/sprites.h"

#include "characters/characters.h"
#include "characters/codexpetatlas.h"
#include "pet/mood.h"
#include "pet/petanimationresolver.h"
#include "platform/scheduler.h"

#include <QDateTime>
#include <QImageReader>

namespace {

const QString cat = QStringLiteral("cat");

// Generated poses are 64-pixel-grid art stored at 512 x 512 (8 x 8 blocks); kept at 128 x 128,
// which is exact for those blocks and saves 16x the memory (the built-in ones are stored at that
// size). Scaled after decoding with nearest-neighbour: the reader's own scaled read smooths and
// blurs the block edges.
std::optional<QImage> load(const QString& path) {
    // Qt's own PNG decoder alone: asked to guess, the reader loads every image format plugin
    // (and their libraries) to ask each whether it reads PNG first.
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    const int side = Sprites::maxDecodedSide;
    if (image.width() > side || image.height() > side)
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::FastTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

std::optional<QImage> firstFrame(const std::optional<PetAnimationClip>& clip) {
    if (clip && !clip->frames.isEmpty())
        return clip->frames.first();
    return std::nullopt;
}

} // namespace

Sprites::Sprites(Characters& characters, Scheduler& scheduler)
    : m_characters(characters)
    , m_scheduler(scheduler) {}

std::optional<QImage> Sprites::raw(const QString& characterId, const QString& name) {
    const QString key = characterId + QLatin1Char('/') + name;
    if (const auto it = m_cache.constFind(key); it != m_cache.constEnd())
        return *it;
    std::optional<QImage> image;
    const auto source = m_characters.source(characterId);
    if (source && source->kind == CharacterSource::Kind::legacy)
        image = load(source->folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    m_cache.insert(key, image);
    return image;
}

std::optional<PetAnimationClip> Sprites::clip(const QString& characterId,
                                              const QList<PetAnimationState>& preferredStates) {
    const auto source = m_characters.source(characterId);
    if (!source)
        return characterId != cat ? clip(cat, preferredStates) : std::nullopt;
    for (const PetAnimationState& state : preferredStates) {
        if (source->kind == CharacterSource::Kind::codex) {
            if (auto found = CodexPetAtlas::clip(source->package, state))
                return found;
        } else if (const auto image = raw(characterId, state.rawValue)) {
            return PetAnimationClip{
                characterId + QLatin1Char(':') + state.rawValue, {*image}, std::nullopt, 6.0, true};
        }
    }
    return std::nullopt;
}

std::optional<QImage> Sprites::image(const QString& characterId, const QString& mood) {
    const QDateTime now = m_scheduler.wallTime();
    if (const auto m = Moods::fromRawValue(mood)) {
        const auto states = PetAnimationResolver::states(PetAnimationResolver::event(*m, now));
        if (auto frame = firstFrame(clip(characterId, states)))
            return frame;
    }
    const PetAnimationEvent byName{PetEventKind(mood), {}, now};
    if (auto frame = firstFrame(clip(characterId, PetAnimationResolver::states(byName))))
        return frame;
    auto found = raw(characterId, mood);
    if (!found && mood != QLatin1String("neutral"))
        found = raw(characterId, QStringLiteral("neutral"));
    if (found)
        return found;
    return characterId != cat ? image(cat, mood) : std::nullopt;
}

void Sprites::clear(const QString& characterId) {
    const QString prefix = characterId + QLatin1Char('/');
    m_cache.removeIf([&prefix](const auto& entry) { return entry.key().startsWith(prefix); });
    m_characters.forgetDir(characterId);
    if (characterId.startsWith(QLatin1String("codex:")))
        CodexPetAtlas::clearCache();
}
