// SPDX-License-Identifier: MIT
#include "fakeapp.h"

#include <QTest>

// How the controller opens, completes and closes the add-character window.
class TestAddCharacterWindow : public QObject {
    Q_OBJECT

private:
    struct Fixture : FakeApp {
        Fixture() { allowAddCharacter(); }
    };

private Q_SLOTS:
    void opensOneSecondAfterLaunchWhenAsked_data() {
        QTest::addColumn<bool>("asked");
        QTest::newRow("asked") << true;
        QTest::newRow("not asked") << false;
    }

    void opensOneSecondAfterLaunchWhenAsked() {
        QFETCH(bool, asked);
        Fixture f;
        f.options.openAddCharacter = asked;
        AppController& d = f.make();
        QVERIFY(d.start());
        f.fake.scheduler.advance(0.9);
        QVERIFY(!d.addCharWindow());
        f.fake.scheduler.advance(0.2);
        QCOMPARE(d.addCharWindow() != nullptr, asked);
        if (asked) {
            QVERIFY(d.addCharWindow()->isVisible());
            QCOMPARE(d.addCharWindow()->windowTitle(), QStringLiteral("Add Character"));
        }
    }

    void oneWindowAtATime() {
        Fixture f;
        AppController& d = f.make();
        d.start();
        d.showAddCharacter();
        AddCharacterView* first = d.addCharWindow();
        d.showAddCharacter();
        QCOMPARE(d.addCharWindow(), first);
        QCOMPARE(f.addCharacterDones.size(), 1);
    }

    void doneWearsTheNewCharacterAndClosesTheWindow() {
        Fixture f;
        AppController& d = f.make();
        d.start();
        d.showAddCharacter();
        QPointer<AddCharacterView> window = d.addCharWindow();
        f.addCharacterDones.at(0)(QStringLiteral("mom"));
        QCOMPARE(f.characters.currentId(), QStringLiteral("mom"));
        QVERIFY(!d.addCharWindow());
        QTRY_VERIFY(window.isNull());
    }

    void aRunEndingAfterCancelLeavesANewerWindowOpen() {
        Fixture f;
        AppController& d = f.make();
        d.start();
        d.showAddCharacter();
        f.addCharacterCloses.at(0)();
        QVERIFY(!d.addCharWindow());
        d.showAddCharacter();
        QPointer<AddCharacterView> newer = d.addCharWindow();
        QCOMPARE(f.addCharacterDones.size(), 2);

        f.addCharacterDones.at(0)(QStringLiteral("mom"));
        QCOMPARE(f.characters.currentId(), QStringLiteral("mom"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!newer.isNull());
        QCOMPARE(d.addCharWindow(), newer.data());
        QVERIFY(newer->isVisible());
    }
};

QTEST_MAIN(TestAddCharacterWindow)
#include "tst_addcharacterwindow.moc"
