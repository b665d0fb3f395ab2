// SPDX-License-Identifier: MIT
#pragma once

#include "characters/petanimationclip.h"
#include "characters/petanimationstate.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

#include <optional>

class Characters;
class Scheduler;

// Finds the images a character is drawn with, whether it is a folder of poses or a pet
// package, and falls back to the kitten "cat". Every file is read at most once (absences
// included) until the character is cleared. The app keeps one for the whole run.
class Sprites {
public:
    Sprites(Characters& characters, Scheduler& scheduler);

    // "<name>.png" of a folder character; none for packages and unknown ids.
    std::optional<QImage> raw(const QString& characterId, const QString& name);
    // The still of a mood (or of any state name), falling back to "neutral" and then "cat".
    std::optional<QImage> image(const QString& characterId, const QString& mood);
    // The first of the states the character has a clip for.
    std::optional<PetAnimationClip> clip(const QString& characterId,
                                         const QList<PetAnimationState>& preferredStates);
    // Forgets the character's images and folder (and every package clip for a package id).
    void clear(const QString& characterId);

    // Folder images are drawn at most 60 logical pixels high; decoded no larger than this.
    static constexpr int maxDecodedSide = 128;

private:
    Characters& m_characters;
    Scheduler& m_scheduler;
    QHash<QString, std::optional<QImage>> m_cache;
};
