// SPDX-License-Identifier: MIT
#include "platform/x11/x11workspace.h"

#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <memory>

class TestX11Workspace : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reportsTheActiveApplication();

private:
    // A shown window with this title and WM_CLASS ("<instance>\0<class>\0").
    static std::unique_ptr<QWidget> window(const QString& title, const QByteArray& wmClass) {
        auto w = std::make_unique<QWidget>();
        w->setWindowTitle(title);
        w->resize(200, 100);
        auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_change_property(x11->connection(), XCB_PROP_MODE_REPLACE, xcb_window_t(w->winId()),
                            XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, quint32(wmClass.size()),
                            wmClass.constData());
        w->show();
        return w;
    }
    static void activate(const QWidget& w) {
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                                   {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                    QString::number(w.winId())}),
                 0);
    }
};

void TestX11Workspace::reportsTheActiveApplication() {
    auto workspace = X11Workspace::create();
    QVERIFY(workspace);
    QSignalSpy activated(workspace.get(), &Workspace::didActivateApplication);

    const auto editor = window(QStringLiteral("main.cpp - Code"), QByteArray("code\0Code\0", 10));
    QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
    activate(*editor);
    QTRY_COMPARE(activated.count(), 1);

    const RunningApplication code{QStringLiteral("code"), QStringLiteral("Code"),
                                  QCoreApplication::applicationPid()};
    QCOMPARE(activated.last().first().value<RunningApplication>(), code);
    QCOMPARE(workspace->frontmostApplication(), std::optional(code));
    const auto front = workspace->frontWindow();
    QVERIFY(front);
    QCOMPARE(front->title, QStringLiteral("main.cpp - Code"));
    QCOMPARE(front->appId, QStringLiteral("code"));

    // A second window of the same application is no new application; another one is.
    const auto second = window(QStringLiteral("notes.md - Code"), QByteArray("code\0Code\0", 10));
    const auto browser =
        window(QStringLiteral("Start - Chromium"), QByteArray("chromium\0Chromium\0", 18));
    QVERIFY(QTest::qWaitForWindowExposed(second.get()));
    QVERIFY(QTest::qWaitForWindowExposed(browser.get()));
    activate(*second);
    activate(*browser);
    QTRY_COMPARE(activated.count(), 2);
    QCOMPARE(activated.last().first().value<RunningApplication>().bundleId,
             std::optional<QString>(QStringLiteral("chromium")));
}

QTEST_MAIN(TestX11Workspace)
#include "tst_x11workspace.moc"
