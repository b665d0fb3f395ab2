// SPDX-License-Identifier: MIT
#include "assistant/asksectionview.h"
#include "assistant/asksession.h"
#include "fakeapp.h"
#include "testbackend.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class TestNibbetWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensOnceAndAFreshOneForARequest() {
        FakeApp f;
        QVERIFY(f.make().start());
        AppController& app = *f.controller;
        app.showNibbetPanel();
        const QPointer<NibbetPanelView> first = app.nibbetWindow();
        QVERIFY(first && first->isVisible());
        QCOMPARE(first->windowTitle(), QStringLiteral("Nibbet"));

        // Without a request the open panel is only brought forward.
        app.showNibbetPanel();
        QCOMPARE(app.nibbetWindow(), first.data());

        // A request gets a fresh conversation that asks it at once.
        app.showNibbetPanel(QStringLiteral("open Firefox"));
        QVERIFY(app.nibbetWindow() != first.data());
        QVERIFY(first.isNull() || !first->isVisible());
        QTRY_VERIFY(
            app.nibbetWindow()->askSection()->session().transcript().contains("You: open Firefox"));
        QTRY_VERIFY(app.nibbetWindow()->askSection()->session().hasPendingCard());
        QVERIFY(f.executor.opened.isEmpty());

        // Done closes it; the next opening builds a new one.
        QTest::mouseClick(app.nibbetWindow()->doneButton(), Qt::LeftButton);
        QVERIFY(!app.nibbetWindow());
    }

    // A nudge that carries a ready-made request opens the panel with it; one without only
    // speaks.
    void nudgesWithARequestOpenThePanel() {
        TestBackend server;
        TestBackend::Response observed;
        observed.body = R"({"observation":{"observation":"Reading","shouldNudge":true,)"
                        R"("nudgeText":"Want the docs?","suggestedAction":)"
                        R"({"kind":"open_url","detail":"https://doc.qt.io"}}})";
        server.respond(observed, "/functions/v1/observe-screen");
        FakeApp f;
        f.backend.set(
            BackendSettings(server.baseUrl(), QStringLiteral("key"), QStringLiteral("s")));
        f.fake.settings.setValue(QStringLiteral("quib.perception.enabled"), true);
        QVERIFY(f.make().start());
        QVERIFY(!f.controller->nibbetWindow());
        QSignalSpy done(&f.controller->perception(), &ScreenPerception::inFlightChanged);
        f.fake.scheduler.advance(12);
        QVERIFY(done.wait(5000));
        QTRY_VERIFY(f.controller->nibbetWindow());
        QCOMPARE(f.controller->state().bubble(), QStringLiteral("Want the docs?"));
        // It is Quib's suggestion, in the transcript and in the diary, not the user's words.
        QTRY_VERIFY(f.controller->nibbetWindow()->askSection()->session().transcript().contains(
            "Quib suggested: open https://doc.qt.io"));
        QVERIFY(!f.controller->nibbetWindow()->askSection()->session().transcript().contains(
            "You: open https://doc.qt.io"));
        QStringList diary;
        for (const MemoryEntry& entry : f.memory.entries())
            diary << entry.content;
        QVERIFY2(diary.contains("Quib suggested: open https://doc.qt.io"),
                 qPrintable(diary.join(QLatin1Char('|'))));
        QVERIFY(!diary.filter(QStringLiteral("You asked")).size());
    }
};

QTEST_MAIN(TestNibbetWindow)
#include "tst_nibbetwindow.moc"
