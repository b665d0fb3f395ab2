// SPDX-License-Identifier: MIT
#include "app/petcontrolmenu.h"

#include "app/menuitems.h"

#include <QActionGroup>
#include <QMenu>

namespace {

constexpr CursorMode allCursorModes[] = {CursorMode::neutral, CursorMode::attract, CursorMode::push,
                                         CursorMode::chipkoo};

} // namespace

void PetControlMenu::fill(QMenu& menu, const State& state, const Actions& actions) {
    MenuItems::add(menu,
                   state.petHidden ? QStringLiteral("Show Quib") : QStringLiteral("Hide Quib"),
                   actions.toggleHidden);

    QAction* roaming =
        MenuItems::add(menu, QStringLiteral("Roaming freely"), actions.toggleRoaming);
    roaming->setCheckable(true);
    roaming->setChecked(state.keepRoaming);

    // Exclusive choices are radio items, the current one checked and as live as the others.
    QMenu* cursor = menu.addMenu(QStringLiteral("Cursor"));
    auto* modes = new QActionGroup(cursor);
    modes->setExclusive(true);
    for (const CursorMode mode : allCursorModes) {
        QAction* item = MenuItems::addPick(*cursor, cursorModeTitle(mode),
                                           CursorModes::rawValue(mode), actions.pickCursorMode);
        item->setCheckable(true);
        item->setChecked(mode == state.cursorMode);
        modes->addAction(item);
    }

    QMenu* character = menu.addMenu(QStringLiteral("Character"));
    auto* characters = new QActionGroup(character);
    characters->setExclusive(true);
    for (const CharacterItem& entry : state.characters) {
        QAction* item =
            MenuItems::addPick(*character, entry.title, entry.id, actions.pickCharacter);
        item->setCheckable(true);
        item->setChecked(entry.id == state.currentCharacterId);
        characters->addAction(item);
    }
    character->addSeparator();
    MenuItems::add(*character, QStringLiteral("Add Character…"), actions.addCharacter);
}

QString PetControlMenu::cursorModeTitle(CursorMode mode) {
    switch (mode) {
    case CursorMode::neutral:
        return QStringLiteral("Neutral");
    case CursorMode::attract:
        return QStringLiteral("Attract — comes to the cursor");
    case CursorMode::push:
        return QStringLiteral("Push — flees the cursor");
    case CursorMode::chipkoo:
        return QStringLiteral("Chipkoo — clings to the cursor (pat to release)");
    }
    return {};
}

QString PetControlMenu::characterTitle(const QString& id,
                                       const std::optional<QString>& codexDisplayName) {
    if (codexDisplayName)
        return *codexDisplayName + QStringLiteral(" · Codex");
    if (id == QLatin1String("cat"))
        return QStringLiteral("Cat 🐱");
    if (id == QLatin1String("bo"))
        return QStringLiteral("Bo 🧑");
    QString title = id;
    title.replace(QLatin1Char('-'), QLatin1Char(' '));
    bool wordStart = true;
    for (QChar& c : title) {
        c = wordStart ? c.toUpper() : c.toLower();
        wordStart = c.isSpace();
    }
    return title;
}
