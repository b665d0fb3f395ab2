// SPDX-License-Identifier: MIT
#include "platform/x11/x11petwindow.h"

#include <QMouseEvent>
#include <QProcess>
#include <QTest>

namespace {

// A window that counts the presses it receives.
class Target : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

void clickAt(QPoint p) {
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                       QStringLiteral("click"), QStringLiteral("1")});
}

} // namespace

class TestX11PetWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void clickThroughLeavesTheClickToTheWindowBeneath() {
        Target beneath;
        beneath.setGeometry(300, 300, 400, 300);
        beneath.show();
        QVERIFY(QTest::qWaitForWindowExposed(&beneath));
        Target panel;
        panel.setGeometry(400, 400, 130, 92);
        X11PetWindow pet(&panel);
        pet.orderFrontRegardless();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        const QPoint centre = panel.geometry().center();

        QVERIFY(pet.setClickThrough(true));
        // The window manager carries the shape over to the frame around the panel a moment
        // later; until then a click lands on that frame.
        for (int i = 0; i < 20 && beneath.presses == 0; ++i) {
            clickAt(centre);
            QTest::qWait(250);
        }
        QCOMPARE(beneath.presses, 1);
        QCOMPARE(panel.presses, 0);

        // Back to taking clicks, once the frame has its shape back too.
        QVERIFY(pet.setClickThrough(false));
        for (int i = 0; i < 20 && panel.presses == 0; ++i) {
            clickAt(centre);
            QTest::qWait(250);
        }
        QCOMPARE(panel.presses, 1);
    }
};

QTEST_MAIN(TestX11PetWindow)
#include "tst_x11petwindow.moc"
