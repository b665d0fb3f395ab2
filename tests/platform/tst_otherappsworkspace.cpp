// SPDX-License-Identifier: MIT
// Our own windows never count as the front application: the one behind them still does.
#include "platform/fake/fakeplatform.h"
#include "platform/otherappsworkspace.h"

#include <QSignalSpy>
#include <QTest>

class TestOtherAppsWorkspace : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ourWindowsLeaveTheAppBehindInFront() {
        FakeWorkspace inner;
        OtherAppsWorkspace workspace(inner, 4242, {QStringLiteral("org.tamsel.Tamsel")});
        QSignalSpy changes(&workspace, &Workspace::activeApplicationChanged);
        const RunningApplication firefox{QStringLiteral("firefox-esr"),
                                         QStringLiteral("Firefox ESR"), 100};
        inner.activate(firefox);
        QCOMPARE(workspace.activeApplication(), firefox);
        QCOMPARE(changes.size(), 1);
        // The assistant panel comes to the front: Firefox is still the application in front.
        inner.activate(
            RunningApplication{QStringLiteral("tamsel"), QStringLiteral("Tamsel"), 4242});
        QCOMPARE(workspace.activeApplication(), firefox);
        QCOMPARE(changes.size(), 1);
        // Where the desktop names no process, our desktop id tells our windows.
        inner.activate(
            RunningApplication{QStringLiteral("org.tamsel.Tamsel"), QStringLiteral("Tamsel"), 0});
        QCOMPARE(workspace.activeApplication(), firefox);
        QCOMPARE(changes.size(), 1);
        const RunningApplication slack{QStringLiteral("slack"), QStringLiteral("Slack"), 7};
        inner.activate(slack);
        QCOMPARE(workspace.activeApplication(), slack);
        QCOMPARE(changes.size(), 2);
    }

    void nothingBehindOurWindowIsNothing() {
        FakeWorkspace inner;
        OtherAppsWorkspace workspace(inner, 4242, {});
        inner.activate(
            RunningApplication{QStringLiteral("tamsel"), QStringLiteral("Tamsel"), 4242});
        QCOMPARE(workspace.activeApplication(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestOtherAppsWorkspace)
#include "tst_otherappsworkspace.moc"
