// SPDX-License-Identifier: MIT
#include "assistant/asksectionview.h"
#include "assistant/asksession.h"
#include "assistant/localactionrunner.h"
#include "assistant/localidentity.h"
#include "assistant/nibbetpanelview.h"
#include "assistant/rulebasedassistantruntime.h"
#include "backend/backendclient.h"
#include "backend/backendsettingsholder.h"
#include "fakelocalactions.h"
#include "memory/memorysectionview.h"
#include "memory/memorystore.h"
#include "memory/rituals.h"
#include "memory/saidlog.h"
#include "memory/screenperception.h"
#include "memory/sentpicturewindow.h"
#include "platform/fake/fakeplatform.h"
#include "platform/fake/fakescreencapture.h"
#include "platform/fake/fakewindowstack.h"
#include "platform/fake/manualscheduler.h"
#include "platform/fake/memorysettings.h"
#include "ui/switchbutton.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

struct Fixture {
    QTemporaryDir folder;
    ManualScheduler clock;
    MemorySettings settings;
    FakeWorkspace workspace;
    FakeScreenCapture capture;
    FakeWindowStack windows;
    FakeBrowserTabs browsers;
    BackendSettingsHolder backend;
    BackendClient client{backend, clock};
    MemoryStore memory{folder.path(), clock};
    ScreenPerception perception{clock,   settings, workspace, capture,
                                windows, browsers, client,    memory};
    Rituals rituals{clock, settings, client, memory};
    FakePermissions permissions;
    FakeExecutor executor;
    LocalActionRunner runner{permissions, executor, clock};
    LocalIdentity identity{settings};
    SaidLog said;

    // Memories kept on a day "Remember my day" was on.
    void remember(int count) {
        const bool recording = memory.recording();
        memory.setRecording(true);
        const auto restore = qScopeGuard([&] { memory.setRecording(recording); });
        for (int i = 1; i <= count; ++i) {
            memory.record(QStringLiteral("observation"), std::nullopt,
                          QStringLiteral("memory %1").arg(i));
            clock.advance(60);
        }
    }
    NibbetPanelView::Services services() {
        return {perception,
                rituals,
                memory,
                runner,
                identity,
                clock,
                workspace,
                said,
                [this] {
                    return std::make_shared<RuleBasedAssistantRuntime>(clock); }};
    }
};

// The texts a person sees in `widget`, top to bottom.
QStringList visibleTexts(const QWidget& widget) {
    QStringList texts;
    for (const QLabel* label : widget.findChildren<QLabel*>())
        if (label->isVisibleTo(&widget) && !label->text().isEmpty())
            texts << label->text();
    return texts;
}

} // namespace

class TestMemorySectionView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void memoriesNewestFirstWithTheirCount_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("countLine");
        // Where they are, and the truth about what leaves the computer.
        const QString kept = QStringLiteral(
            "kept on this computer (~/.local/share/Tamsel). A short digest of them goes with "
            "each look, question and check-in to your own backend, and nowhere else.");
        QTest::newRow("one") << 1 << QStringList{"memory 1"} << "1 memory · " + kept;
        QTest::newRow("three") << 3 << QStringList{"memory 3", "memory 2", "memory 1"}
                               << "3 memories · " + kept;
        QStringList newest;
        for (int i = 20; i > 12; --i)
            newest << QStringLiteral("memory %1").arg(i);
        QTest::newRow("twenty") << 20 << newest << "20 memories · " + kept;
    }

    void memoriesNewestFirstWithTheirCount() {
        QFETCH(int, count);
        QFETCH(QStringList, shown);
        QFETCH(QString, countLine);
        Fixture f;
        f.remember(count);
        MemorySectionView view(f.perception, f.memory, f.workspace);
        const QStringList texts = visibleTexts(view);
        QStringList contents = texts.filter(QRegularExpression(QStringLiteral("^memory \\d+$")));
        QCOMPARE(contents, shown);
        QVERIFY(texts.contains(countLine));
        QVERIFY(texts.contains(f.memory.entries().constLast().ts.toLocalTime().toString("HH:mm")));
        QVERIFY(view.forgetButton()->isEnabled());
    }

    // "Forget everything" asks once, Cancel the default: Return or Escape keep everything.
    void forgetEverythingAsksFirst_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("forgets");
        QTest::newRow("Return") << "Return" << false;
        QTest::newRow("Escape") << "Escape" << false;
        QTest::newRow("Cancel") << "Cancel" << false;
        QTest::newRow("Forget") << "Forget" << true;
    }
    void forgetEverythingAsksFirst() {
        QFETCH(QString, answer);
        QFETCH(bool, forgets);
        Fixture f;
        f.remember(12);
        MemorySectionView view(f.perception, f.memory, f.workspace);
        view.show();
        int asked = 0;
        QString defaultButton;
        QTimer::singleShot(0, &view, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            ++asked;
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            if (answer == QLatin1String("Return"))
                QTest::keyClick(box, Qt::Key_Return);
            else if (answer == QLatin1String("Escape"))
                QTest::keyClick(box, Qt::Key_Escape);
            else
                for (QAbstractButton* b : box->buttons())
                    if (b->text().remove(QLatin1Char('&')) == answer)
                        b->click();
        });
        QTest::mouseClick(view.forgetButton(), Qt::LeftButton);
        QCOMPARE(asked, 1);
        QCOMPARE(defaultButton.remove(QLatin1Char('&')), QStringLiteral("Cancel"));
        QCOMPARE(f.memory.entries().isEmpty(), forgets);
        if (forgets) {
            QVERIFY(!view.forgetButton()->isEnabled());
            QVERIFY(visibleTexts(view).contains("Forgot 12 memories."));
        }
    }

    void forgetEverythingEmptiesTheListAndSaysHowMany() {
        Fixture f;
        f.remember(12);
        MemorySectionView view(f.perception, f.memory, f.workspace);
        view.forgetEverything();
        QVERIFY(f.memory.entries().isEmpty());
        QVERIFY(!view.forgetButton()->isEnabled());
        const QStringList texts = visibleTexts(view);
        QVERIFY(texts.contains(
            "Nothing yet. Turn on “Remember my day” and Nibbet will start noticing."));
        QVERIFY(texts.contains("Forgot 12 memories."));
    }

    // With the switch on, the emptied list does not ask to turn it on.
    void afterForgettingWhileOnThePanelSaysItIsOn() {
        Fixture f;
        f.perception.setEnabled(true);
        f.remember(3);
        MemorySectionView view(f.perception, f.memory, f.workspace);
        view.forgetEverything();
        QStringList texts = visibleTexts(view);
        QVERIFY(!texts.filter(QStringLiteral("Turn on")).size());
        QVERIFY(texts.contains("Nothing yet. Nibbet notes what it sees as your day goes on."));
        // Switched off, it says how to start again.
        f.perception.setEnabled(false);
        texts = visibleTexts(view);
        QVERIFY(texts.contains(
            "Nothing yet. Turn on “Remember my day” and Nibbet will start noticing."));
    }

    void newMemoriesAppearWhileOpen() {
        Fixture f;
        MemorySectionView view(f.perception, f.memory, f.workspace);
        QVERIFY(!view.forgetButton()->isEnabled());
        f.remember(2);
        QVERIFY(visibleTexts(view).contains("memory 2"));
        QVERIFY(view.forgetButton()->isEnabled());
    }

    void perceptionSwitchShowsWhatIsWatched() {
        Fixture f;
        MemorySectionView view(f.perception, f.memory, f.workspace);
        QVERIFY(!view.perceptionSwitch()->isChecked());
        QStringList texts = visibleTexts(view);
        QVERIFY(
            texts.contains("Off — Nibbet isn’t looking at anything and remembers nothing new."));
        QVERIFY(!texts.contains("Right now"));

        QTest::mouseClick(view.perceptionSwitch(), Qt::LeftButton);
        QVERIFY(f.perception.enabled());
        QVERIFY(view.perceptionSwitch()->isChecked());
        texts = visibleTexts(view);
        QVERIFY(texts.contains("Nibbet glances at your screen now and then and keeps a private, "
                               "local memory of your day."));
        QVERIFY(texts.contains("Right now"));
        // No backend is set up here: the panel says so, and how to set one up, instead of
        // promising a first look that never comes.
        QVERIFY(!texts.contains("…taking a first look shortly."));
        QVERIFY(texts.contains(ScreenPerception::needsBackendText()));
        QVERIFY(ScreenPerception::needsBackendText().contains("Settings…"));
        // With one, the first look is on its way.
        f.backend.set(BackendSettings(QStringLiteral("http://127.0.0.1:9"), QStringLiteral("k"),
                                      QStringLiteral("s")));
        QTest::mouseClick(view.perceptionSwitch(), Qt::LeftButton);
        QTest::mouseClick(view.perceptionSwitch(), Qt::LeftButton);
        texts = visibleTexts(view);
        QVERIFY(texts.contains("…taking a first look shortly."));
        QVERIFY(!texts.filter(QStringLiteral("⚠️")).size());

        // Keyboard: Space flips it back.
        view.perceptionSwitch()->setFocus();
        QTest::keyClick(view.perceptionSwitch(), Qt::Key_Space);
        QVERIFY(!f.perception.enabled());
    }

    void permissionWarningWhileCaptureIsRefused() {
        Fixture f;
        f.capture.granted = false;
        MemorySectionView view(f.perception, f.memory, f.workspace);
        QTest::mouseClick(view.perceptionSwitch(), Qt::LeftButton);
        const QString refused = QStringLiteral(
            "⚠️ The desktop did not let Nibbet see the screen, so nothing is noted.");
        QTRY_VERIFY(visibleTexts(view).contains(refused));
        // Its button asks the desktop again; granted now, the row goes.
        auto* again = view.findChild<QPushButton*>(QStringLiteral("askAgain"));
        QVERIFY(again && again->isVisibleTo(&view));
        const int asked = f.capture.accessRequests;
        f.capture.granted = true;
        QTest::mouseClick(again, Qt::LeftButton);
        QCOMPARE(f.capture.accessRequests, asked + 1);
        QVERIFY(!visibleTexts(view).contains(refused));
    }

    void exclusionsAddedAndRemoved() {
        Fixture f;
        f.workspace.front = RunningApplication{QStringLiteral("slack"), QStringLiteral("Slack"), 7};
        MemorySectionView view(f.perception, f.memory, f.workspace);
        QVERIFY(visibleTexts(view).contains("No custom exclusions yet."));

        QTest::keyClicks(view.exclusionField(), QStringLiteral("   "));
        QVERIFY(!view.addButton()->isEnabled());
        view.exclusionField()->clear();
        QTest::keyClicks(view.exclusionField(), QStringLiteral("Spotify"));
        QVERIFY(view.addButton()->isEnabled());
        QTest::mouseClick(view.addButton(), Qt::LeftButton);
        QCOMPARE(f.perception.userExclusions(), QStringList{"spotify"});
        QCOMPARE(view.exclusionField()->text(), QString());
        QVERIFY(visibleTexts(view).contains("spotify"));

        QCOMPARE(view.excludeFrontButton()->text(), QStringLiteral("Exclude “Slack”"));
        QTest::mouseClick(view.excludeFrontButton(), Qt::LeftButton);
        QCOMPARE(f.perception.userExclusions(), QStringList({"spotify", "slack"}));

        QPushButton* remove = nullptr;
        for (QPushButton* b : view.findChildren<QPushButton*>())
            if (b->accessibleName() == QLatin1String("Remove spotify"))
                remove = b;
        QVERIFY(remove);
        QTest::mouseClick(remove, Qt::LeftButton);
        QCOMPARE(f.perception.userExclusions(), QStringList{"slack"});

        f.workspace.activate(RunningApplication{std::nullopt, std::nullopt, 0});
        QVERIFY(view.excludeFrontButton()->isHidden());
    }

    // "Off — … remembers nothing new" holds for everything: asking Nibbet notes nothing either.
    void theSwitchOffKeepsEverythingOutOfTheDiary() {
        Fixture f;
        QVERIFY(!f.perception.enabled());
        NibbetPanelView panel(std::nullopt, f.services(), [] {});
        panel.show();
        QTest::keyClicks(panel.askSection()->promptField(), QStringLiteral("open Firefox"));
        QTest::keyClick(panel.askSection()->promptField(), Qt::Key_Return);
        QTRY_VERIFY(panel.askSection()->session().hasPendingCard());
        QVERIFY(f.memory.entries().isEmpty());
        // Switched on, the same request is noted.
        f.perception.setEnabled(true);
        QTest::keyClicks(panel.askSection()->promptField(), QStringLiteral("open Firefox"));
        QTest::keyClick(panel.askSection()->promptField(), Qt::Key_Return);
        QTRY_COMPARE(f.memory.entries().size(), 1);
        QCOMPARE(f.memory.entries().constFirst().content,
                 QStringLiteral("You asked: open Firefox"));
    }

    // Return on a focused button presses that button, not Done: "Approve & Run" runs and the
    // panel stays with the result.
    // The last picture sent opens in a window of its own; without one the section says why.
    void showsTheLastPictureSentOrSaysThereIsNone() {
        Fixture f;
        MemorySectionView view(f.perception, f.memory, f.workspace);
        QCOMPARE(view.lastPictureButton()->text(), QStringLiteral("Show the last picture sent"));
        view.lastPictureButton()->click();
        QVERIFY(!view.pictureWindow());
        QCOMPARE(view.lastPictureNote(),
                 QStringLiteral("None kept: turn on “Keep the last picture sent” in Settings, "
                                "Remember my day."));
        SentPictureKeeper& keeper = f.perception.sentPicture();
        keeper.setEnabled(true);
        view.lastPictureButton()->click();
        QCOMPARE(view.lastPictureNote(),
                 QStringLiteral("None yet: the next picture sent will be kept."));

        QImage sent(320, 180, QImage::Format_RGB32);
        sent.fill(QColor(40, 120, 160));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(sent.save(&buffer, "JPEG", 50));
        QSignalSpy kept(&keeper, &SentPictureKeeper::kept);
        keeper.keep(jpeg);
        QVERIFY(kept.wait(5000));
        view.lastPictureButton()->click();
        QVERIFY(view.pictureWindow() && view.pictureWindow()->isVisible());
        QCOMPARE(view.lastPictureNote(), QString());
        QCOMPARE(view.pictureWindow()->windowTitle(), QStringLiteral("The last picture sent"));
        QCOMPARE(view.pictureWindow()->picture().size(), QSize(320, 180));
        QVERIFY(visibleTexts(*view.pictureWindow())
                    .join(QLatin1Char('\n'))
                    .contains(QStringLiteral("320 × 180 pixels")));
    }

    void returnOnAFocusedButtonPressesIt() {
        Fixture f;
        f.executor.byName.insert(QStringLiteral("Firefox"), QStringLiteral("/apps/firefox-esr"));
        int closed = 0;
        NibbetPanelView panel(std::nullopt, f.services(), [&closed] { ++closed; });
        panel.show();
        QTest::keyClicks(panel.askSection()->promptField(), QStringLiteral("open Firefox"));
        QTest::keyClick(panel.askSection()->promptField(), Qt::Key_Return);
        QTRY_VERIFY(panel.askSection()->session().hasPendingCard());
        QPushButton* approve = panel.askSection()->primaryButton();
        approve->setFocus();
        QCOMPARE(panel.focusWidget(), approve);
        QTest::keyClick(approve, Qt::Key_Return);
        QTRY_COMPARE(f.executor.opened, QStringList{"/apps/firefox-esr"});
        QCOMPARE(closed, 0);
        // A switch takes Return too.
        panel.checkInsSwitch()->setFocus();
        QTest::keyClick(panel.checkInsSwitch(), Qt::Key_Return);
        QVERIFY(f.rituals.enabled());
        QCOMPARE(closed, 0);
        // Escape still closes.
        QTest::keyClick(approve, Qt::Key_Escape);
        QCOMPARE(closed, 1);
    }

    // Every control of the panel says what it is to a screen reader.
    void everyControlHasAnAccessibleName() {
        Fixture f;
        f.workspace.front = RunningApplication{QStringLiteral("slack"), QStringLiteral("Slack"), 7};
        NibbetPanelView panel(std::nullopt, f.services(), [] {});
        panel.show();
        QList<QWidget*> controls;
        for (QPushButton* b : panel.findChildren<QPushButton*>())
            controls << b;
        for (SwitchButton* b : panel.findChildren<SwitchButton*>())
            controls << b;
        for (QLineEdit* e : panel.findChildren<QLineEdit*>())
            controls << e;
        QVERIFY(controls.size() > 8);
        for (QWidget* control : controls) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
            QVERIFY(a);
            QVERIFY2(!a->text(QAccessible::Name).isEmpty(), control->metaObject()->className());
        }
    }

    // What Quib said stays in the panel with its time, newest first, the last few only.
    void thePanelShowsWhatQuibSaid() {
        Fixture f;
        NibbetPanelView panel(std::nullopt, f.services(), [] {});
        QVERIFY(visibleTexts(panel).contains(
            "Nothing yet. Check-ins and nudges stay here after their bubble goes."));
        const QDateTime nine(QDate(2026, 3, 2), QTime(9, 0)); // the tests run in UTC
        f.said.add(QStringLiteral("good morning! you read release notes yesterday"), nine);
        f.said.add(QStringLiteral("want me to open the changelog?"), nine.addSecs(15 * 60));
        QStringList texts = visibleTexts(panel);
        const qsizetype morning = texts.indexOf("good morning! you read release notes yesterday");
        const qsizetype nudge = texts.indexOf("want me to open the changelog?");
        QVERIFY(morning >= 0 && nudge >= 0 && nudge < morning);
        QVERIFY(texts.contains("09:00") && texts.contains("09:15"));
        for (int i = 0; i < 6; ++i)
            f.said.add(QStringLiteral("line %1").arg(i), nine.addSecs(3600 + i * 60));
        texts = visibleTexts(panel);
        QCOMPARE(texts.filter(QRegularExpression(QStringLiteral("^line \\d$"))).size(),
                 SaidLog::kept);
        QVERIFY(!texts.contains("want me to open the changelog?"));
    }

    void panelHoldsTheSectionsAndClosesOnDone() {
        Fixture f;
        int closed = 0;
        NibbetPanelView panel(std::nullopt, f.services(), [&closed] { ++closed; });
        QCOMPARE(panel.windowTitle(), QStringLiteral("Nibbet"));
        QCOMPARE(panel.size(), QSize(480, 640));
        panel.show();
        QVERIFY(!panel.checkInsSwitch()->isChecked());
        QTest::mouseClick(panel.checkInsSwitch(), Qt::LeftButton);
        QVERIFY(f.rituals.enabled());
        QCOMPARE(f.settings.value(QStringLiteral("quib.rituals.enabled")).toBool(), true);

        // Return in the ask field asks; Return elsewhere and Escape press Done.
        QTest::keyClicks(panel.askSection()->promptField(), QStringLiteral("open Firefox"));
        QTest::keyClick(panel.askSection()->promptField(), Qt::Key_Return);
        QTRY_VERIFY(panel.askSection()->session().hasPendingCard());
        QCOMPARE(closed, 0);
        QTest::keyClick(panel.doneButton(), Qt::Key_Return);
        QCOMPARE(closed, 1);
        QTest::keyClick(&panel, Qt::Key_Escape);
        QCOMPARE(closed, 2);
        panel.close();
        QCOMPARE(closed, 3);
    }
};

QTEST_MAIN(TestMemorySectionView)
#include "tst_memorysectionview.moc"
