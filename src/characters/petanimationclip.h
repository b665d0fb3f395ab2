// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <optional>

// A playable clip. Clips made from a character are named "<character or package id>:<state>".
struct PetAnimationClip {
    QString name;
    QList<QImage> frames;
    // One entry per frame; when present with the right count it wins over fps.
    std::optional<QList<double>> frameDurations;
    double fps = 6.0;
    bool loop = true;
};
