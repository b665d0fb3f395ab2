// SPDX-License-Identifier: MIT
#include "platform/x11/x11windowstack.h"
#include "x11testwindow.h"

#include <QGuiApplication>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace {

std::optional<StackedWindow> find(const QList<StackedWindow>& windows, const QString& title) {
    const auto it = std::find_if(windows.cbegin(), windows.cend(),
                                 [&](const StackedWindow& w) { return w.title == title; });
    return it == windows.cend() ? std::nullopt : std::optional(*it);
}

} // namespace

class TestX11WindowStack : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsShownWindowsWithTheirFrames();
};

void TestX11WindowStack::listsShownWindowsWithTheirFrames() {
    auto stack = X11WindowStack::create();
    QVERIFY(stack);
    const auto vault = showX11Window(QStringLiteral("Passwords.kdbx - KeePassXC"),
                                     QByteArray("keepassxc\0KeePassXC\0", 20));
    const auto editor =
        showX11Window(QStringLiteral("main.cpp - Code"), QByteArray("code\0Code\0", 10));
    const auto hidden =
        showX11Window(QStringLiteral("hidden - Notes"), QByteArray("notes\0Notes\0", 12));
    vault->move(300, 200);
    QVERIFY(QTest::qWaitForWindowExposed(vault.get()));
    QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
    QVERIFY(QTest::qWaitForWindowExposed(hidden.get()));
    QVERIFY(activateX11Window(*editor));
    hidden->showMinimized();

    std::optional<StackedWindow> keepass, code;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const auto windows = stack->windowsNow();
            if (!windows)
                return false;
            keepass = find(*windows, vault->windowTitle());
            code = find(*windows, editor->windowTitle());
            return keepass && code && code->active && !keepass->active &&
                   !find(*windows, hidden->windowTitle()) &&
                   keepass->frame.contains(vault->geometry());
        }(),
        5000);
    QCOMPARE(keepass->app.appId, std::optional(QStringLiteral("keepassxc")));
    QCOMPARE(keepass->app.name, std::optional(QStringLiteral("KeePassXC")));
    QCOMPARE(keepass->app.pid, QCoreApplication::applicationPid());
    // The window manager's frame (title bar, borders) is part of it.
    QVERIFY2(keepass->frame.height() > vault->geometry().height(),
             qPrintable(QStringLiteral("%1 high").arg(keepass->frame.height())));
    // Bottom to top: the editor was raised over the password manager.
    const auto windows = *stack->windowsNow();
    const auto indexOf = [&](const QString& title) {
        return std::find_if(windows.cbegin(), windows.cend(),
                            [&](const StackedWindow& w) { return w.title == title; }) -
               windows.cbegin();
    };
    QVERIFY(indexOf(vault->windowTitle()) < indexOf(editor->windowTitle()));
}

QTEST_MAIN(TestX11WindowStack)
#include "tst_x11windowstack.moc"
