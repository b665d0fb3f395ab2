// SPDX-License-Identifier: MIT
// The controller's menus, windows and commands over the fake platform.
#include "app/menuitems.h"
#include "assistant/asksectionview.h"
#include "assistant/asksession.h"
#include "fakeapp.h"
#include "platform/appcommand.h"
#include "testbackend.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

using Policy = AppWindows::ActivationPolicy;
using Slot = AppWindows::Slot;

class TestAppControllerCommands : public QObject {
    Q_OBJECT

private:
    struct Launched : FakeApp {
        explicit Launched(bool addCharacterAtLaunch = false) {
            options.singleInstance = false;
            options.openAddCharacter = addCharacterAtLaunch;
            allowAddCharacter();
            make().start();
        }
        AppController& d() { return *controller; }
        QString trayMenu() {
            QMenu menu;
            d().showContextMenu(menu);
            return MenuItems::describe(menu);
        }
        QWidget* nibbet() { return d().windows().window(Slot::nibbet); }
        // What the open panel was asked when it opened, if anything.
        QStringList asked() { return d().nibbetWindow()->askSection()->session().transcript(); }
        QWidget* addChar() { return d().windows().window(Slot::addCharacter); }
        Policy policy() { return d().windows().activationPolicy(); }
    };

private Q_SLOTS:
    void trayMenuShowsTheCurrentState() {
        Launched f;
        QVERIFY(f.trayMenu().startsWith(QStringLiteral("Open Nibbet… | Nibbet, say hi 👋 | — | "
                                                       "Launch at Login")));
        f.d().perception().setEnabled(true);
        f.launchAtLogin.enabled = true;
        f.d().toggleHidden();
        QVERIFY(f.trayMenu().startsWith(
            QStringLiteral("[x] Open Nibbet… | Remember my day: on > (Pause for an hour | Turn "
                           "off) | Nibbet, say hi 👋 | — | Show Quib | [x] Launch at Login")));
    }

    // While Remember my day is on, the tray pauses it for an hour or turns it off, as the
    // Settings window does.
    void trayMenuPausesAndTurnsOffRememberMyDay() {
        Launched f;
        ScreenPerception& perception = f.d().perception();
        perception.setEnabled(true);
        const auto choose = [&f](const QString& title) {
            QMenu menu;
            f.d().showContextMenu(menu);
            for (QAction* action : menu.actions())
                if (action->text() == QStringLiteral("Remember my day: on"))
                    for (QAction* item : action->menu()->actions())
                        if (item->text() == title && item->isEnabled()) {
                            item->trigger();
                            return true;
                        }
            return false;
        };
        QVERIFY(choose(QStringLiteral("Pause for an hour")));
        QVERIFY(perception.paused());
        QVERIFY(!choose(QStringLiteral("Pause for an hour")));
        f.fake.scheduler.advance(ScreenPerception::hourPause);
        QVERIFY(!perception.paused());
        QVERIFY(perception.enabled());
        QVERIFY(choose(QStringLiteral("Turn off")));
        QVERIFY(!perception.enabled());
        QCOMPARE(f.fake.settings.value(perception.defaultsKey), QVariant(false));
        QVERIFY(!f.trayMenu().contains(QStringLiteral("Remember my day")));
    }

    void petMenuCarriesTheTrayMenuOnlyWithoutATray() {
        Launched f;
        std::unique_ptr<QMenu> withTray(f.d().petControlMenu());
        QVERIFY(!MenuItems::describe(*withTray).contains(QStringLiteral("Quit Tamsel")));
        f.trayAvailable = false;
        std::unique_ptr<QMenu> without(f.d().petControlMenu());
        const QString items = MenuItems::describe(*without);
        QVERIFY2(items.contains(QStringLiteral("Add Character…) | — | Open Nibbet…")),
                 qPrintable(items));
        QVERIFY(items.endsWith(QStringLiteral("Quit Tamsel")));
    }

    void petMenuNamesTheCharactersAndChecksTheCurrentOne() {
        Launched f;
        std::unique_ptr<QMenu> menu(f.d().petControlMenu());
        const QString characters =
            QStringLiteral("Character > ([x] Cat 🐱 | Bo 🧑 | — | Add Character…)");
        QVERIFY2(MenuItems::describe(*menu).contains(characters),
                 qPrintable(MenuItems::describe(*menu)));
    }

    void roamingToggleStoresAndCalms() {
        Launched f;
        Roamer* roamer = f.d().roamer();
        QVERIFY(roamer->calmMode());
        f.d().menuToggleRoaming();
        QCOMPARE(f.fake.settings.value(f.d().roamKey), QVariant(true));
        QVERIFY(!roamer->calmMode());
        f.d().menuToggleRoaming();
        QCOMPARE(f.fake.settings.value(f.d().roamKey), QVariant(false));
        QVERIFY(roamer->calmMode());
    }

    void roamingOnWhileClingingStillTurnsCalmOff() {
        Launched f;
        f.d().menuPickCursorMode(QStringLiteral("chipkoo"));
        QVERIFY(f.d().roamer()->calmMode());
        f.d().menuToggleRoaming();
        QCOMPARE(f.d().state().cursorMode(), CursorMode::chipkoo);
        QVERIFY(!f.d().roamer()->calmMode());
    }

    void aStoredSwitchOfTheWrongTypeReadsAsOff() {
        Launched f;
        f.fake.settings.setValue(f.d().roamKey, QStringLiteral("banana"));
        f.d().menuToggleRoaming();
        QCOMPARE(f.fake.settings.value(f.d().roamKey), QVariant(true));
    }

    void cursorModePick_data() {
        QTest::addColumn<QVariant>("item");
        QTest::addColumn<int>("mode");
        QTest::newRow("attract") << QVariant(QStringLiteral("attract")) << int(CursorMode::attract);
        QTest::newRow("push") << QVariant(QStringLiteral("push")) << int(CursorMode::push);
        QTest::newRow("unknown reads as neutral")
            << QVariant(QStringLiteral("wobble")) << int(CursorMode::neutral);
        QTest::newRow("not a string does nothing") << QVariant(2) << int(CursorMode::push);
    }
    void cursorModePick() {
        QFETCH(QVariant, item);
        QFETCH(int, mode);
        Launched f;
        f.d().state().setCursorMode(CursorMode::push);
        f.d().menuPickCursorMode(item);
        QCOMPARE(int(f.d().state().cursorMode()), mode);
    }

    void chipkooClingsOnceWithItsBubble() {
        Launched f;
        f.fake.scheduler.advance(30); // past the greeting
        QSignalSpy bubbles(&f.d().state(), &PetState::bubbleChanged);
        f.d().menuPickCursorMode(QStringLiteral("chipkoo"));
        QCOMPARE(f.d().state().cursorMode(), CursorMode::chipkoo);
        QVERIFY(f.d().state().bubble().startsWith(QStringLiteral("hold tight!")));
        const int shown = int(bubbles.size());
        f.d().menuPickCursorMode(QStringLiteral("chipkoo"));
        QCOMPARE(bubbles.size(), shown);
    }

    void characterPick() {
        Launched f;
        QSignalSpy changed(&f.characters, &Characters::quibCharacterChanged);
        f.d().menuPickCharacter(42);
        QCOMPARE(changed.size(), 0);
        f.d().menuPickCharacter(QStringLiteral("bo"));
        QCOMPARE(f.characters.currentId(), QStringLiteral("bo"));
        QCOMPARE(changed.size(), 1);
    }

    void nibbetPanelWithAndWithoutPrefill() {
        Launched f;
        f.d().trayIcon()->onLeftClick();
        QVERIFY(f.nibbet() && f.nibbet()->isVisible());
        QCOMPARE(f.nibbet()->windowTitle(), QStringLiteral("Nibbet"));
        QCOMPARE(f.policy(), Policy::regular);
        QPointer<QWidget> first = f.nibbet();

        // Without a prefill the open panel only comes to the front.
        f.d().showNibbetPanel(std::nullopt);
        QCOMPARE(f.nibbet(), first.data());
        // With one, a fresh panel holds it.
        f.d().showNibbetPanel(QStringLiteral("plan my evening"));
        QVERIFY(f.nibbet() != first.data());
        QTRY_VERIFY(f.asked().contains(QStringLiteral("You: plan my evening")));
        QTRY_VERIFY(!first);
        QCOMPARE(f.policy(), Policy::regular);
    }

    void policyStaysRegularUntilTheLastWindowCloses() {
        Launched f;
        f.d().showNibbetPanel(std::nullopt);
        f.d().showAddCharacter();
        QCOMPARE(f.addChar()->windowTitle(), QStringLiteral("Add Character"));
        QTest::mouseClick(f.d().nibbetWindow()->doneButton(), Qt::LeftButton);
        QVERIFY(!f.nibbet());
        QCOMPARE(f.policy(), Policy::regular);
        // The title bar's close button counts as well.
        f.addChar()->close();
        QVERIFY(!f.addChar());
        QCOMPARE(f.policy(), Policy::accessory);
    }

    void addingACharacterSwitchesToItOrReloadsTheSameOne() {
        Launched f;
        QSignalSpy changed(&f.characters, &Characters::quibCharacterChanged);
        f.d().showAddCharacter();
        f.addCharacterDones.last()(QStringLiteral("bo"));
        QCOMPARE(f.characters.currentId(), QStringLiteral("bo"));
        QCOMPARE(changed.size(), 1);
        QVERIFY(!f.addChar());
        QCOMPARE(f.policy(), Policy::accessory);

        // The same id again: no notification from the registry, the window still closes.
        f.d().showAddCharacter();
        f.addCharacterDones.last()(QStringLiteral("bo"));
        QCOMPARE(changed.size(), 1);
        QVERIFY(!f.addChar());
    }

    void addCharacterOpensASecondAfterLaunchWhenAsked() {
        Launched f(true);
        f.fake.scheduler.advance(0.9);
        QVERIFY(!f.addChar());
        f.fake.scheduler.advance(0.2);
        QVERIFY(f.addChar() && f.addChar()->isVisible());
    }

    void nudgesAndCheckIns() {
        Launched f;
        f.fake.scheduler.advance(30);
        f.d().nudgeArrived(QStringLiteral("long day?"), std::nullopt);
        QCOMPARE(f.d().state().bubble(), QStringLiteral("long day?"));
        QVERIFY(!f.nibbet());
        f.d().nudgeArrived(QStringLiteral("need a break?"), QStringLiteral("plan a break"));
        QVERIFY(f.nibbet());
        // Quib's suggestion, not words the user said.
        QTRY_VERIFY(f.asked().contains(QStringLiteral("Quib suggested: plan a break")));
        f.fake.scheduler.advance(13.9);
        QCOMPARE(f.d().state().bubble(), QStringLiteral("need a break?"));

        f.d().ritualMessageArrived(QStringLiteral("good morning!"));
        f.fake.scheduler.advance(15.9);
        QCOMPARE(f.d().state().bubble(), QStringLiteral("good morning!"));
        f.fake.scheduler.advance(0.2);
        QCOMPARE(f.d().state().bubble(), QString());
    }

    void launchAtLoginToggleAndItsLogLine() {
        Launched f;
        f.d().toggleLaunchAtLogin();
        QVERIFY(f.launchAtLogin.enabled);
        f.d().toggleLaunchAtLogin();
        QVERIFY(!f.launchAtLogin.enabled);
        f.launchAtLogin.failure = QStringLiteral("cannot create the folder /x");
        QTest::ignoreMessage(QtWarningMsg,
                             "Tamsel: launch-at-login toggle failed: cannot create the folder /x");
        f.d().toggleLaunchAtLogin();
        QVERIFY(!f.trayMenu().contains(QStringLiteral("[x] Launch at Login")));
    }

    void resetCancelledChangesNothing() {
        Launched f;
        f.fake.settings.setValue(f.d().roamKey, true);
        // A memory from a day "Remember my day" was on.
        f.memory.setRecording(true);
        f.memory.record(QStringLiteral("note"), std::nullopt, QStringLiteral("tea at four"));
        f.alerts.answers = {1};
        f.d().menuReset();
        QCOMPARE(f.alerts.shown.size(), 1);
        const Alerts::Alert& alert = f.alerts.shown.first();
        QCOMPARE(alert.message, QStringLiteral("Reset Tamsel?"));
        QCOMPARE(alert.informativeText,
                 QStringLiteral("This forgets everything Nibbet remembers and all settings on "
                                "this computer, and starts you over with a brand-new pet. This "
                                "can't be undone."));
        QCOMPARE(alert.buttons, (QStringList{QStringLiteral("Reset"), QStringLiteral("Cancel")}));
        QCOMPARE(f.policy(), Policy::accessory);
        QCOMPARE(f.memory.entries().size(), 1);
        QVERIFY(f.fake.settings.contains(f.d().roamKey));
        QCOMPARE(f.lifecycle.relaunched, 0);
    }

    void resetForgetsEverythingAndStartsOver() {
        Launched f;
        f.fake.settings.setValue(f.d().roamKey, true);
        f.fake.settings.setValue(QStringLiteral("some.other.key"), 3);
        f.memory.setRecording(true);
        f.memory.record(QStringLiteral("note"), std::nullopt, QStringLiteral("tea at four"));
        QCOMPARE(f.memory.entries().size(), 1);
        SentPictureKeeper& keeper = f.d().perception().sentPicture();
        keeper.setEnabled(true);
        QSignalSpy kept(&keeper, &SentPictureKeeper::kept);
        keeper.keep(QByteArrayLiteral("jpeg"));
        QVERIFY(kept.wait(5000));
        f.d().showNibbetPanel(std::nullopt);
        f.alerts.answers = {0};
        f.d().menuReset();
        QVERIFY(f.memory.entries().isEmpty());
        QVERIFY(!keeper.picture());
        QVERIFY(!f.fake.settings.contains(f.d().roamKey));
        QVERIFY(!f.fake.settings.contains(QStringLiteral("some.other.key")));
        QCOMPARE(f.lifecycle.relaunched, 1);
        // A window still open keeps the regular policy after the alert.
        QCOMPARE(f.policy(), Policy::regular);
    }

    void updateCheckWithoutAFeedSaysSo() {
        Launched f;
        f.d().menuCheckUpdates();
        QTRY_COMPARE(f.alerts.shown.size(), 1);
        QCOMPARE(f.alerts.shown.first().message, QStringLiteral("No update feed"));
        QVERIFY(f.alerts.opened.isEmpty());
    }

    void updateCheckLeadsToTheDownloadPage() {
        Launched f;
        TestBackend server;
        TestBackend::Response feed;
        feed.body = "{\"version\": \"1.0\", \"notes\": \"New hats.\", "
                    "\"page\": \"https://tamsel.example/get\"}";
        server.respond(feed);
        f.fake.settings.setValue(UpdateChecker::feedKey, server.baseUrl());
        f.alerts.answers = {0};
        f.d().menuCheckUpdates();
        f.d().menuCheckUpdates(); // a second click while one runs does nothing
        QTRY_COMPARE(f.alerts.shown.size(), 1);
        QCOMPARE(f.alerts.shown.first().buttons.first(), QStringLiteral("Open Download Page"));
        QCOMPARE(f.alerts.opened, QList<QUrl>{QUrl(QStringLiteral("https://tamsel.example/get"))});
        QCOMPARE(server.requests().size(), 1);
    }

    void commandsDoWhatTheMenusDo() {
        Launched f;
        f.commands->perform(AppCommand{AppCommand::Verb::hide});
        QVERIFY(f.d().state().isHidden());
        f.commands->perform(AppCommand{AppCommand::Verb::hide});
        QVERIFY(f.d().state().isHidden());
        f.commands->perform(AppCommand{AppCommand::Verb::show});
        QVERIFY(!f.d().state().isHidden());
        QVERIFY(f.window->isVisible());
        f.commands->perform(AppCommand{AppCommand::Verb::hide});
        f.commands->perform(AppCommand{AppCommand::Verb::none});
        QVERIFY(!f.d().state().isHidden());

        // No backend is set up here: "say hi" says why it cannot check in.
        f.commands->perform(AppCommand{AppCommand::Verb::sayHi});
        QCOMPARE(f.d().state().bubble(), Rituals::needsBackendBubble());
        f.commands->perform(AppCommand{AppCommand::Verb::panel, QStringLiteral("hi")});
        QTRY_VERIFY(f.asked().contains(QStringLiteral("You: hi")));
        f.commands->perform(AppCommand{AppCommand::Verb::addCharacter});
        QVERIFY(f.addChar());
        f.commands->perform(AppCommand{AppCommand::Verb::quit});
        QCOMPARE(f.lifecycle.terminated, 1);
    }

    // Switched on from the tray menu; `tamsel --show` brings a pet that lets clicks
    // through back under the pointer.
    void clickThroughFromTheMenuAndBackWithShow() {
        Launched f;
        QMenu menu;
        f.d().showContextMenu(menu);
        QAction* through = nullptr;
        for (QAction* action : menu.actions())
            if (action->text() == QStringLiteral("Let Clicks Through"))
                through = action;
        QVERIFY(through && through->isCheckable() && !through->isChecked());
        through->trigger();
        QVERIFY(f.window->clickThrough);
        QVERIFY(f.trayMenu().contains(QStringLiteral("[x] Let Clicks Through")));
        f.commands->perform(AppCommand{AppCommand::Verb::show});
        QVERIFY(!f.window->clickThrough);
        QCOMPARE(f.fake.settings.value(f.d().clickThroughKey), QVariant(false));
    }

    void ctrlQQuitsFromAWindowAndTextFieldsKeepTheirEditKeys() {
        Launched f;
        QLineEdit* field = nullptr;
        f.d().showNibbetPanel(std::nullopt);
        field = new QLineEdit(f.nibbet());
        field->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.nibbet()));
        f.nibbet()->windowHandle()->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(f.nibbet()));
        field->setFocus();
        QCOMPARE(QApplication::activeWindow(), f.nibbet());
        QTest::keyClicks(field, QStringLiteral("purr"));
        QTest::keySequence(field, QKeySequence::SelectAll);
        QTest::keySequence(field, QKeySequence::Cut);
        QCOMPARE(field->text(), QString());
        QTest::keySequence(field, QKeySequence::Paste);
        QTest::keySequence(field, QKeySequence::Paste);
        QCOMPARE(field->text(), QStringLiteral("purrpurr"));
        QTest::keySequence(field, QKeySequence::Undo);
        QCOMPARE(field->text(), QStringLiteral("purr"));
        QTest::keySequence(field, QKeySequence::Redo);
        QCOMPARE(field->text(), QStringLiteral("purrpurr"));
        QCOMPARE(f.lifecycle.terminated, 0);
        QTest::keyClick(field, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(f.lifecycle.terminated, 1);
    }
};

QTEST_MAIN(TestAppControllerCommands)
#include "tst_appcontrollercommands.moc"
