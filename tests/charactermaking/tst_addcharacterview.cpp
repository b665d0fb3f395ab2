// SPDX-License-Identifier: MIT
#include "charactermaking/addcharacterview.h"
#include "charactermaking/photowell.h"
#include "generatorfixtures.h"
#include "platform/fake/fakeimagefilechooser.h"
#include "platform/fake/manualscheduler.h"
#include "ui/busyspinner.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace GeneratorFixtures;

class TestAddCharacterView : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<GeneratorRig> m_rig;
    ManualScheduler m_scheduler;
    FakeImageFileChooser m_chooser;
    QStringList m_done;
    int m_closed = 0;

    // A window wired like the app's: Cancel closes it, and closing deletes it.
    AddCharacterView* makeView() {
        auto gen = m_rig->generator();
        auto window = std::make_shared<QPointer<AddCharacterView>>();
        auto* view = new AddCharacterView(
            std::move(gen), m_chooser, m_scheduler, [this](const QString& id) { m_done << id; },
            [this, window] {
                ++m_closed;
                if (*window)
                    (*window)->close();
            });
        *window = view;
        view->setAttribute(Qt::WA_DeleteOnClose);
        return view;
    }

    QString writePhoto(const QString& name, const QByteArray& bytes) {
        const QString path = m_rig->tmp.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return path;
    }

    void choose(AddCharacterView& view, const QString& path) {
        m_chooser.nextPath = path;
        QCoro::waitFor(view.pickPhoto());
    }

    static QPushButton* button(AddCharacterView& view, const char* name) {
        return view.findChild<QPushButton*>(QLatin1String(name));
    }
    static QLabel* label(AddCharacterView& view, const char* name) {
        return view.findChild<QLabel*>(QLatin1String(name));
    }

private Q_SLOTS:
    void init() {
        m_rig = std::make_unique<GeneratorRig>();
        QVERIFY(m_rig->server.isListening());
        m_chooser = FakeImageFileChooser();
        m_done.clear();
        m_closed = 0;
    }

    // Every control says what it is to a screen reader: the name field and the photo well too.
    void everyControlHasAnAccessibleName() {
        QPointer<AddCharacterView> view = makeView();
        view->show();
        QList<QWidget*> controls;
        for (QAbstractButton* b : view->findChildren<QAbstractButton*>())
            controls << b;
        for (QLineEdit* e : view->findChildren<QLineEdit*>())
            controls << e;
        controls << view->findChild<PhotoWell*>();
        for (QWidget* control : controls) {
            QVERIFY(control);
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
            QVERIFY(a);
            QVERIFY2(!a->text(QAccessible::Name).isEmpty(), control->metaObject()->className());
        }
        QCOMPARE(view->findChild<QLineEdit*>("name")->accessibleName(),
                 QStringLiteral("Character name"));
        QCOMPARE(view->findChild<PhotoWell*>()->accessibleName(), QStringLiteral("Chosen photo"));
        delete view;
    }

    void emptyWindow() {
        QPointer<AddCharacterView> view = makeView();
        view->show();
        QCOMPARE(view->windowTitle(), QStringLiteral("Add Character"));
        QCOMPARE(view->width(), 390);
        QStringList texts;
        for (const QLabel* l : view->findChildren<QLabel*>())
            if (l->isVisible())
                texts << l->text();
        QVERIFY(texts.contains(QStringLiteral("Add a character 🐱")));
        QVERIFY(texts.contains(QStringLiteral("A clear, front-facing photo works best.")));
        QVERIFY(texts.contains(QStringLiteral("Generating all the poses takes a few minutes.")));
        QCOMPARE(view->findChild<QLineEdit*>("name")->placeholderText(),
                 QStringLiteral("Name (e.g. Bo, Mom, Me)"));
        QCOMPARE(button(*view, "generate")->text(), QStringLiteral("Generate"));
        QVERIFY(!button(*view, "generate")->isEnabled());
        QVERIFY(button(*view, "cancel")->isEnabled());
        QVERIFY(!label(*view, "progress")->isVisible());
        QVERIFY(!label(*view, "error")->isVisible());
        delete view;
    }

    void canGenerate_data() {
        QTest::addColumn<bool>("photo");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("no photo") << false << "Mom" << false;
        QTest::newRow("no name") << true << "" << false;
        QTest::newRow("only spaces") << true << "   " << false;
        QTest::newRow("only tabs and spaces") << true << "\t \t" << false;
        QTest::newRow("spaces around a name") << true << " Mom " << true;
        QTest::newRow("only emoji") << true << "🐱" << true;
    }

    void canGenerate() {
        QFETCH(bool, photo);
        QFETCH(QString, name);
        QFETCH(bool, enabled);
        std::unique_ptr<AddCharacterView> view(makeView());
        if (photo)
            choose(*view, writePhoto("photo.png", pictureBytes(Qt::red)));
        // Pasted: tabs and emoji cannot be typed key by key here.
        view->findChild<QLineEdit*>("name")->insert(name);
        QCOMPARE(view->name(), name);
        QCOMPARE(view->canGenerate(), enabled);
        QCOMPARE(button(*view, "generate")->isEnabled(), enabled);
    }

    void pickingAPhoto_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("taken");
        QTest::newRow("an image") << "blue.png" << pictureBytes(Qt::blue) << true;
        QTest::newRow("an image under another suffix")
            << "blue.txt" << pictureBytes(Qt::blue) << true;
        QTest::newRow("text named like an image") << "notes.png" << QByteArray("hello") << false;
        QTest::newRow("an empty file") << "empty.jpg" << QByteArray() << false;
        QTest::newRow("a picture cut short")
            << "cut.png" << pictureBytes(Qt::blue).left(60) << false;
        QTest::newRow("a missing file") << "" << QByteArray() << false;
    }

    void pickingAPhoto() {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, taken);
        std::unique_ptr<AddCharacterView> view(makeView());
        choose(*view, writePhoto("red.png", pictureBytes(Qt::red)));
        QCOMPARE(view->photo().pixelColor(32, 32), QColor(Qt::red));

        const QString path =
            file.isEmpty() ? m_rig->tmp.filePath("missing.png") : writePhoto(file, bytes);
        choose(*view, path);
        QCOMPARE(view->photo().pixelColor(32, 32), QColor(taken ? Qt::blue : Qt::red));

        // A cancelled dialog changes nothing either.
        const QImage before = view->photo();
        choose(*view, QString());
        QCOMPARE(view->photo(), before);
        QCOMPARE(m_chooser.requests, 3);
    }

    void aFortyMegapixelPhotoLoadsShrunk() {
        QImage huge(7746, 5164, QImage::Format_RGB888);
        huge.fill(QColor(30, 120, 200));
        const QString path = m_rig->tmp.filePath("huge.jpg");
        QVERIFY(huge.save(path, "jpg"));
        huge = QImage();
        const QImage loaded = AddCharacterView::loadPhoto(path);
        QCOMPARE(loaded.size(), QSize(2048, 1365));
    }

    void returnStartsOneRunWithTheTrimmedName() {
        // The first drawing takes a moment, so the run can be seen under way.
        TestBackend::Response slow = imageAnswer(pictureBytes(Qt::blue));
        slow.delay = 0.5;
        m_rig->server.respond(slow);
        std::unique_ptr<AddCharacterView> view(makeView());
        view->show();
        choose(*view, writePhoto("photo.png", pictureBytes(Qt::red)));
        auto* field = view->findChild<QLineEdit*>("name");
        QTest::keyClicks(field, " Mom ");

        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(view->gen().busy());
        QVERIFY(view->starting());
        QCOMPARE(button(*view, "generate")->text(), QStringLiteral("Generating…"));
        QVERIFY(!button(*view, "generate")->isEnabled());
        QTRY_COMPARE(label(*view, "progress")->text(), QStringLiteral("drawing Mom…"));
        QVERIFY(label(*view, "progress")->isVisible());
        QVERIFY(view->findChild<BusySpinner*>()->isVisible());
        QCOMPARE(label(*view, "steps")->text(), QStringLiteral("0 of 17 done"));
        QTest::keyClick(field, Qt::Key_Return);

        QTRY_VERIFY_WITH_TIMEOUT(!view->starting(), 30000);
        QCOMPARE(m_done, QStringList{QStringLiteral("mom")});
        QCOMPARE(m_rig->server.requests().size(), 17);
        QCOMPARE(label(*view, "progress")->isVisible(), false);
        QCOMPARE(view->gen().progress(), QStringLiteral("done!"));
        QCOMPARE(button(*view, "generate")->text(), QStringLiteral("Generate"));
        QVERIFY(button(*view, "generate")->isEnabled());
        QCOMPARE(m_closed, 0);

        // The spinner sleeps once it is hidden.
        const int phase = view->findChild<BusySpinner*>()->phase();
        m_scheduler.advance(1);
        QCOMPARE(view->findChild<BusySpinner*>()->phase(), phase);
    }

    void runsThatEndWithAnErrorStayOpen_data() {
        QTest::addColumn<int>("failingCall");
        QTest::addColumn<QString>("error");
        QTest::newRow("the first call") << 0 << QStringLiteral("Server error: out of credits");
        QTest::newRow("a blink") << 2 << QStringLiteral("Server error: out of credits");
        QTest::newRow("a pose")
            << 1
            << QStringLiteral("Saved, but some poses couldn't be drawn (1 missing) — you may "
                              "have hit today's limit. Try Regenerate later.");
    }

    void runsThatEndWithAnErrorStayOpen() {
        QFETCH(int, failingCall);
        QFETCH(QString, error);
        for (int call = 0; call < failingCall; ++call)
            m_rig->server.respond(imageAnswer(pictureBytes(Qt::blue)));
        m_rig->server.respond(answer("out of credits", 500));
        std::unique_ptr<AddCharacterView> view(makeView());
        view->show();
        choose(*view, writePhoto("photo.png", pictureBytes(Qt::red)));
        view->setName(QStringLiteral("Mom"));
        button(*view, "generate")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!view->starting(), 30000);
        QVERIFY(m_done.isEmpty());
        QVERIFY(label(*view, "error")->isVisible());
        QCOMPARE(label(*view, "error")->text(), error);
        QCOMPARE(m_closed, 0);
    }

    void cancelClosesTheWindowWhileTheRunGoesOn() {
        TestBackend::Response slow = imageAnswer(pictureBytes(Qt::blue));
        slow.delay = 0.3;
        m_rig->server.respond(slow);
        QPointer<AddCharacterView> view = makeView();
        view->show();
        choose(*view, writePhoto("photo.png", pictureBytes(Qt::red)));
        view->setName(QStringLiteral("Mom"));
        button(*view, "generate")->click();
        QPointer<CharacterGenerator> gen = &view->gen();

        button(*view, "cancel")->click();
        QCOMPARE(m_closed, 1);
        QTRY_VERIFY(view.isNull());
        QVERIFY(gen->busy());

        QTRY_COMPARE_WITH_TIMEOUT(m_done, QStringList{QStringLiteral("mom")}, 30000);
        QVERIFY(m_rig->characters.availableIds().contains(QStringLiteral("mom")));
        QVERIFY(m_rig->characters.dir(QStringLiteral("mom")));
        // Its generator goes once the run is over.
        QTRY_VERIFY(gen.isNull());
    }

    void escapeIsCancel() {
        QPointer<AddCharacterView> view = makeView();
        view->show();
        QTest::keyClick(view->findChild<QLineEdit*>("name"), Qt::Key_Escape);
        QCOMPARE(m_closed, 1);
        QTRY_VERIFY(view.isNull());
    }
};

QTEST_MAIN(TestAddCharacterView)
#include "tst_addcharacterview.moc"
