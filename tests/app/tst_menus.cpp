// SPDX-License-Identifier: MIT
#include "app/menuitems.h"
#include "app/petcontrolmenu.h"
#include "app/petpanel.h"
#include "app/traymenu.h"

#include <QActionGroup>
#include <QMenu>
#include <QTest>

class TestMenus : public QObject {
    Q_OBJECT

private:
    static QAction* item(const QMenu& menu, const QString& text) {
        for (QAction* a : menu.actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    static QMenu* submenu(const QMenu& menu, const QString& text) {
        QAction* a = item(menu, text);
        return a ? a->menu() : nullptr;
    }

private Q_SLOTS:
    void trayMenu_data() {
        QTest::addColumn<bool>("perception");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("login");
        QTest::addColumn<QString>("expected");
        QTest::newRow("all off")
            << false << false << false
            << "Open Nibbet… | Nibbet, say hi 👋 | — | Launch at Login | Let Clicks Through | "
               "Settings… | — | Check for Updates… | About Tamsel | Reset Quib… (start over) | "
               "Quit Tamsel";
        QTest::newRow("perception on, pet hidden, login on")
            << true << true << true
            << "[x] Open Nibbet… | Remember my day: on > (Pause for an hour | Turn off) | Nibbet, "
               "say hi 👋 | — | Show Quib | [x] Launch at Login | Let Clicks Through | Settings… | "
               "— | Check for Updates… | About Tamsel | Reset Quib… (start over) | Quit Tamsel";
    }
    void trayMenu() {
        QFETCH(bool, perception);
        QFETCH(bool, hidden);
        QFETCH(bool, login);
        QFETCH(QString, expected);
        QMenu menu;
        TrayMenu::State state;
        state.perceptionEnabled = perception;
        state.petHidden = hidden;
        state.launchAtLogin = login;
        TrayMenu::fill(menu, state, {});
        QCOMPARE(MenuItems::describe(menu), expected);
        QCOMPARE(item(menu, QStringLiteral("Quit Tamsel"))->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::Key_Q));
    }

    // A pause under way cannot be started again; turning off still can.
    void aPauseUnderWayGreysOutPause() {
        TrayMenu::State state;
        state.perceptionEnabled = true;
        state.perceptionPaused = true;
        QMenu menu;
        TrayMenu::fill(menu, state, {});
        QCOMPARE(MenuItems::describe(*submenu(menu, QStringLiteral("Remember my day: on"))),
                 QStringLiteral("Pause for an hour (off) | Turn off"));
    }

    void trayMenuItemsRunTheirCommands() {
        QStringList ran;
        const auto log = [&ran](const char* name) {
            return [&ran, name] { ran << QString::fromLatin1(name); };
        };
        TrayMenu::Actions actions{log("nibbet"),  log("hi"),    log("pause"),   log("off"),
                                  log("hide"),    log("login"), log("through"), log("settings"),
                                  log("backend"), log("about"), log("updates"), log("reset"),
                                  log("quit")};
        TrayMenu::State state;
        state.perceptionEnabled = true;
        state.petHidden = true;
        state.backendStatus = QStringLiteral("Connected to 127.0.0.1");
        QMenu menu;
        TrayMenu::fill(menu, state, actions);
        for (QAction* a : menu.actions()) {
            if (const QMenu* sub = a->menu()) {
                for (QAction* inner : sub->actions())
                    inner->trigger();
            } else if (!a->isSeparator()) {
                a->trigger();
            }
        }
        QCOMPARE(ran, (QStringList{"backend", "nibbet", "pause", "off", "hi", "hide", "login",
                                   "through", "settings", "updates", "about", "reset", "quit"}));
    }

    void petMenuShowsTheState_data() {
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("roaming");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("expected");
        const QString characters =
            QStringLiteral("Character > ([x] Cat 🐱 | Bo 🧑 | Space Cat | — | "
                           "Add Character…)");
        QTest::newRow("visible, calm, neutral")
            << false << false << int(CursorMode::neutral)
            << "Hide Quib | Roaming freely | Cursor > ([x] Neutral | Attract — comes to "
               "the cursor | Push — flees the cursor | Chipkoo — clings to the cursor (pat to "
               "release)) | " +
                   characters;
        QTest::newRow("hidden, roaming, clinging")
            << true << true << int(CursorMode::chipkoo)
            << "Show Quib | [x] Roaming freely | Cursor > (Neutral | Attract — comes to the "
               "cursor | Push — flees the cursor | [x] Chipkoo — clings to the cursor (pat to "
               "release)) | " +
                   characters;
    }
    void petMenuShowsTheState() {
        QFETCH(bool, hidden);
        QFETCH(bool, roaming);
        QFETCH(int, mode);
        QFETCH(QString, expected);
        PetControlMenu::State state;
        state.petHidden = hidden;
        state.keepRoaming = roaming;
        state.cursorMode = CursorMode(mode);
        state.characters = {{QStringLiteral("cat"), QStringLiteral("Cat 🐱")},
                            {QStringLiteral("bo"), QStringLiteral("Bo 🧑")},
                            {QStringLiteral("space-cat"), QStringLiteral("Space Cat")}};
        state.currentCharacterId = QStringLiteral("cat");
        QMenu menu;
        PetControlMenu::fill(menu, state, {});
        QCOMPARE(MenuItems::describe(menu), expected);
    }

    // Cursor mode and character are exclusive choices: radio items, the current one checked
    // and not greyed out.
    void exclusiveChoicesAreRadioItems() {
        PetControlMenu::State state;
        state.cursorMode = CursorMode::push;
        state.characters = {{QStringLiteral("cat"), QStringLiteral("Cat 🐱")},
                            {QStringLiteral("bo"), QStringLiteral("Bo 🧑")}};
        state.currentCharacterId = QStringLiteral("bo");
        QMenu menu;
        PetControlMenu::fill(menu, state, {});
        for (const QString& name : {QStringLiteral("Cursor"), QStringLiteral("Character")}) {
            QMenu* sub = submenu(menu, name);
            int checked = 0;
            for (QAction* a : sub->actions()) {
                if (a->isSeparator() || !a->isCheckable())
                    continue;
                QVERIFY2(a->actionGroup() && a->actionGroup()->isExclusive(),
                         qPrintable(a->text()));
                QVERIFY2(a->isEnabled(), qPrintable(a->text()));
                checked += a->isChecked();
            }
            QCOMPARE(checked, 1);
        }
        QVERIFY(item(*submenu(menu, QStringLiteral("Cursor")),
                     QStringLiteral("Push — flees the cursor"))
                    ->isChecked());
        QVERIFY(item(*submenu(menu, QStringLiteral("Character")), QStringLiteral("Bo 🧑"))
                    ->isChecked());
    }

    void petMenuPicksHandBackTheRepresentedValue() {
        QVariantList modes;
        QVariantList characters;
        int added = 0;
        PetControlMenu::Actions actions;
        actions.pickCursorMode = [&](const QVariant& v) { modes << v; };
        actions.pickCharacter = [&](const QVariant& v) { characters << v; };
        actions.addCharacter = [&] { ++added; };
        PetControlMenu::State state;
        state.characters = {{QStringLiteral("codex:ghost"), QStringLiteral("Ghost · Codex")}};
        QMenu menu;
        PetControlMenu::fill(menu, state, actions);
        item(*submenu(menu, QStringLiteral("Cursor")), QStringLiteral("Push — flees the cursor"))
            ->trigger();
        QMenu* character = submenu(menu, QStringLiteral("Character"));
        item(*character, QStringLiteral("Ghost · Codex"))->trigger();
        item(*character, QStringLiteral("Add Character…"))->trigger();
        QCOMPARE(modes, QVariantList{QStringLiteral("push")});
        QCOMPARE(characters, QVariantList{QStringLiteral("codex:ghost")});
        QCOMPARE(added, 1);
    }

    void characterTitle_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("title");
        QTest::newRow("cat") << "cat" << QString() << "Cat 🐱";
        QTest::newRow("bo") << "bo" << QString() << "Bo 🧑";
        QTest::newRow("hyphenated") << "space-cat" << QString() << "Space Cat";
        QTest::newRow("rest lower case") << "mr-BIG-2" << QString() << "Mr Big 2";
        QTest::newRow("digits lead") << "3d-kitty" << QString() << "3d Kitty";
        QTest::newRow("package") << "codex:ghost"
                                 << "Ghosty"
                                 << "Ghosty · Codex";
        // A package is named by its manifest, even under a built-in's id.
        QTest::newRow("package named cat") << "cat"
                                           << "Tabby"
                                           << "Tabby · Codex";
    }
    void characterTitle() {
        QFETCH(QString, id);
        QFETCH(QString, displayName);
        QFETCH(QString, title);
        const auto name = displayName.isNull() ? std::nullopt : std::optional(displayName);
        QCOMPARE(PetControlMenu::characterTitle(id, name), title);
    }

    // The pet's menu opens from a right press where it was, and from the Menu key or
    // Shift+F10 over the pet's middle; other keys and a left press open nothing.
    void petPanelOpensItsMenu_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("opens");
        QTest::newRow("right press") << "right" << true;
        QTest::newRow("Menu key") << "menu" << true;
        QTest::newRow("Shift+F10") << "shift+f10" << true;
        QTest::newRow("F10 alone") << "f10" << false;
        QTest::newRow("Ctrl+Shift+F10") << "ctrl+shift+f10" << false;
        QTest::newRow("left press") << "left" << false;
    }

    void petPanelOpensItsMenu() {
        QFETCH(QString, input);
        QFETCH(bool, opens);
        PetPanel panel;
        QList<QPoint> opened;
        panel.onMenu = [&opened](QPoint at) { opened << at; };
        const QPoint press(20, 30);
        if (input == QLatin1String("right") || input == QLatin1String("left"))
            QTest::mousePress(&panel,
                              input == QLatin1String("right") ? Qt::RightButton : Qt::LeftButton,
                              {}, press);
        else if (input == QLatin1String("menu"))
            QTest::keyClick(&panel, Qt::Key_Menu);
        else if (input == QLatin1String("shift+f10"))
            QTest::keyClick(&panel, Qt::Key_F10, Qt::ShiftModifier);
        else if (input == QLatin1String("ctrl+shift+f10"))
            QTest::keyClick(&panel, Qt::Key_F10, Qt::ShiftModifier | Qt::ControlModifier);
        else
            QTest::keyClick(&panel, Qt::Key_F10);
        QCOMPARE(opened.size(), opens ? 1 : 0);
        if (opens)
            QCOMPARE(
                opened.first(),
                panel.mapToGlobal(input == QLatin1String("right") ? press : panel.rect().center()));
    }
};

QTEST_MAIN(TestMenus)
#include "tst_menus.moc"
