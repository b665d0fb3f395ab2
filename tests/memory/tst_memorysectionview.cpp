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
#include "memory/screenperception.h"
#include "platform/fake/fakeplatform.h"
#include "platform/fake/fakescreencapture.h"
#include "platform/fake/manualscheduler.h"
#include "platform/fake/memorysettings.h"
#include "ui/switchbutton.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Fixture {
    QTemporaryDir folder;
    ManualScheduler clock;
    MemorySettings settings;
    FakeWorkspace workspace;
    FakeScreenCapture capture;
    BackendSettingsHolder backend;
    BackendClient client{backend, clock};
    MemoryStore memory{folder.path(), clock};
    ScreenPerception perception{clock, settings, workspace, capture, client, memory};
    Rituals rituals{clock, settings, client, memory};
    FakePermissions permissions;
    FakeExecutor executor;
    LocalActionRunner runner{permissions, executor, clock};
    LocalIdentity identity{settings};

    void remember(int count) {
        for (int i = 1; i <= count; ++i) {
            memory.record(QStringLiteral("observation"), std::nullopt,
                          QStringLiteral("memory %1").arg(i));
            clock.advance(60);
        }
    }
    NibbetPanelView::Services services() {
        return {perception, rituals,
                memory,     runner,
                identity,   clock,
                workspace,  [this] {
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
        QTest::newRow("one") << 1 << QStringList{"memory 1"}
                             << "1 memories · stored in ~/.local/share, never uploaded.";
        QTest::newRow("three") << 3 << QStringList{"memory 3", "memory 2", "memory 1"}
                               << "3 memories · stored in ~/.local/share, never uploaded.";
        QStringList newest;
        for (int i = 20; i > 12; --i)
            newest << QStringLiteral("memory %1").arg(i);
        QTest::newRow("twenty") << 20 << newest
                                << "20 memories · stored in ~/.local/share, never uploaded.";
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

    void forgetEverythingEmptiesTheListAndSaysHowMany() {
        Fixture f;
        f.remember(12);
        MemorySectionView view(f.perception, f.memory, f.workspace);
        QTest::mouseClick(view.forgetButton(), Qt::LeftButton);
        QVERIFY(f.memory.entries().isEmpty());
        QVERIFY(!view.forgetButton()->isEnabled());
        const QStringList texts = visibleTexts(view);
        QVERIFY(texts.contains(
            "Nothing yet. Turn on “Remember my day” and Nibbet will start noticing."));
        QVERIFY(texts.contains("Forgot 12 memories."));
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
        QVERIFY(texts.contains("…taking a first look shortly."));
        QVERIFY(!texts.contains("⚠️ Needs Screen Recording permission."));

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
        QTRY_VERIFY(visibleTexts(view).contains("⚠️ Needs Screen Recording permission."));
        auto* open = view.findChild<QPushButton*>();
        for (QPushButton* b : view.findChildren<QPushButton*>())
            if (b->text() == QLatin1String("Open Settings"))
                open = b;
        QTest::mouseClick(open, Qt::LeftButton);
        QCOMPARE(f.capture.settingsOpened, 1);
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
