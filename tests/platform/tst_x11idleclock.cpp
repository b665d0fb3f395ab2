// SPDX-License-Identifier: MIT
#include "platform/x11/x11idleclock.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>

class TestX11IdleClock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void resetsOnInput();
};

void TestX11IdleClock::resetsOnInput() {
    auto clock = X11IdleClock::create();
    QVERIFY(clock);
    QVERIFY(clock->secondsSinceLastInput() >= 0);
    QTRY_VERIFY_WITH_TIMEOUT(clock->secondsSinceLastInput() >= 0.5, 10000);
    // xdotool moves the pointer through XTEST, like a real mouse.
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                               {QStringLiteral("mousemove_relative"), QStringLiteral("--"),
                                QStringLiteral("7"), QStringLiteral("7")}),
             0);
    QVERIFY(clock->secondsSinceLastInput() < 0.5);
}

QTEST_MAIN(TestX11IdleClock)
#include "tst_x11idleclock.moc"
