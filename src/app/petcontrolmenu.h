// SPDX-License-Identifier: MIT
#pragma once

#include "pet/cursormode.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QMenu;

// The menu of a right click on the pet: hide or show, roaming, the cursor mode and the
// character. Filled afresh at every click.
class PetControlMenu {
public:
    struct CharacterItem {
        QString id;
        QString title;
    };

    struct State {
        bool petHidden = false;
        bool keepRoaming = false;
        CursorMode cursorMode = CursorMode::neutral;
        QList<CharacterItem> characters; // in menu order
        QString currentCharacterId;
    };

    // The pick actions get the chosen item's data back: the mode's raw value or the id.
    struct Actions {
        std::function<void()> toggleHidden;
        std::function<void()> toggleRoaming;
        std::function<void(const QVariant&)> pickCursorMode;
        std::function<void(const QVariant&)> pickCharacter;
        std::function<void()> addCharacter;
    };

    static void fill(QMenu& menu, const State& state, const Actions& actions);

    static QString cursorModeTitle(CursorMode mode);
    // A package's display name with " · Codex", the two built-ins by name, and any other id
    // with its dashes as spaces, capitalised word by word ("space-cat" is "Space Cat").
    static QString characterTitle(const QString& id,
                                  const std::optional<QString>& codexDisplayName);
};
