// SPDX-License-Identifier: MIT
#include "platform/x11/x11workspace.h"
#include "x11testwindow.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <memory>

class TestX11Workspace : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reportsTheActiveApplication();
};

void TestX11Workspace::reportsTheActiveApplication() {
    auto workspace = X11Workspace::create();
    QVERIFY(workspace);
    QSignalSpy activated(workspace.get(), &Workspace::activeApplicationChanged);

    const auto editor =
        showX11Window(QStringLiteral("main.cpp - Code"), QByteArray("code\0Code\0", 10));
    QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
    QVERIFY(activateX11Window(*editor));
    QTRY_COMPARE(activated.count(), 1);

    const RunningApplication code{QStringLiteral("code"), QStringLiteral("Code"),
                                  QCoreApplication::applicationPid()};
    QCOMPARE(activated.last().first().value<RunningApplication>(), code);
    QCOMPARE(workspace->activeApplication(), std::optional(code));
    const auto front = workspace->frontWindow();
    QVERIFY(front);
    QCOMPARE(front->title, QStringLiteral("main.cpp - Code"));
    QCOMPARE(front->appId, QStringLiteral("code"));

    // A second window of the same application is no new application; another one is.
    const auto second =
        showX11Window(QStringLiteral("notes.md - Code"), QByteArray("code\0Code\0", 10));
    const auto browser =
        showX11Window(QStringLiteral("Start - Chromium"), QByteArray("chromium\0Chromium\0", 18));
    QVERIFY(QTest::qWaitForWindowExposed(second.get()));
    QVERIFY(QTest::qWaitForWindowExposed(browser.get()));
    // The window manager may hand a new window the focus as it maps it: start from the
    // second editor window in front, whatever happened on the way.
    QVERIFY(activateX11Window(*second));
    QTRY_COMPARE(workspace->activeApplication(), std::optional(code));
    // Its activation may still be on its way as an event.
    QTest::qWait(300);
    activated.clear();
    QVERIFY(activateX11Window(*editor));
    QTest::qWait(300);
    QCOMPARE(activated.count(), 0);
    QVERIFY(activateX11Window(*browser));
    QTRY_COMPARE(activated.count(), 1);
    QCOMPARE(activated.last().first().value<RunningApplication>().appId,
             std::optional<QString>(QStringLiteral("chromium")));
}

QTEST_MAIN(TestX11Workspace)
#include "tst_x11workspace.moc"
