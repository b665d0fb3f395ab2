// SPDX-License-Identifier: MIT
// The add-character window after its real file dialog closed, on a real X server with a
// window manager: the window is active again, a sensible control holds the focus, and Tab
// moves a focus frame the user can see. With TAMSEL_SCREENSHOTS set, the window after the
// dialog and after the next Tab is saved there to look at.
#include "charactermaking/addcharacterview.h"
#include "generatorfixtures.h"
#include "platform/fake/manualscheduler.h"
#include "platform/linux/dialogimagefilechooser.h"

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace GeneratorFixtures;

namespace {

QFileDialog* openFileDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// The focused control drawn with and without its focus: a visible focus frame differs. The
// window's keyboard-focus state is left as it was.
bool focusFrameShows(QWidget* widget) {
    QWidget* window = widget->window();
    const bool keyboard = window->testAttribute(Qt::WA_KeyboardFocusChange);
    const QImage focused = widget->grab().toImage();
    widget->clearFocus();
    const QImage unfocused = widget->grab().toImage();
    widget->setFocus(Qt::OtherFocusReason);
    window->setAttribute(Qt::WA_KeyboardFocusChange, keyboard);
    return focused != unfocused;
}

void save(QWidget& window, const QString& step) {
    const QString folder = qEnvironmentVariable("TAMSEL_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    window.grab().save(QStringLiteral("%1/add-character-%2-%3.png")
                           .arg(folder,
                                QString::fromLatin1(QTest::currentDataTag())
                                    .replace(QLatin1Char(' '), QLatin1Char('-')),
                                step));
}

} // namespace

class TestPhotoDialogFocus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tabShowsTheFocusAfterTheDialog_data() {
        QTest::addColumn<bool>("pick");
        QTest::addColumn<QString>("focusedAfter");
        QTest::newRow("cancelled") << false << QStringLiteral("choosePhoto");
        QTest::newRow("a photo chosen") << true << QStringLiteral("name");
    }

    void tabShowsTheFocusAfterTheDialog() {
        QFETCH(bool, pick);
        QFETCH(QString, focusedAfter);
        GeneratorRig rig;
        const QString photo = rig.tmp.filePath(QStringLiteral("me.png"));
        QImage picture(64, 64, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(photo));
        ManualScheduler scheduler;
        DialogImageFileChooser chooser;
        AddCharacterView view(rig.generator(), chooser, scheduler, nullptr, nullptr);
        view.show();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));

        // Chosen with the mouse, as most people do: no keyboard focus frame so far.
        auto* choose = view.findChild<QPushButton*>(QStringLiteral("choosePhoto"));
        QTest::mouseClick(choose, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(openFileDialog() != nullptr, 5000);
        QFileDialog* dialog = openFileDialog();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        if (pick) {
            dialog->selectFile(photo);
            static_cast<QDialog*>(dialog)->accept();
            QTRY_VERIFY_WITH_TIMEOUT(!view.photo().isNull(), 5000);
        } else {
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
        QTRY_VERIFY_WITH_TIMEOUT(openFileDialog() == nullptr, 5000);
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                 : QString(),
                     focusedAfter);
        QTRY_VERIFY2_WITH_TIMEOUT(focusFrameShows(QApplication::focusWidget()),
                                  "no focus frame after the dialog", 3000);

        save(view, QStringLiteral("after-dialog"));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        save(view, QStringLiteral("after-tab"));
        QVERIFY(next && view.isAncestorOf(next));
        QVERIFY(next->objectName() != focusedAfter);
        QVERIFY2(focusFrameShows(next), qPrintable(next->objectName()));
    }
};

QTEST_MAIN(TestPhotoDialogFocus)
#include "tst_photodialogfocus.moc"
