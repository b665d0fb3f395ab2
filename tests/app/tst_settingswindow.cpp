// SPDX-License-Identifier: MIT
// The settings window over the app's own objects: each change takes effect at once (the next
// backend request, the check-in timers, the pet's size, Remember my day), and the key and the
// secret go where they may be kept.
#include "app/settingswindow.h"
#include "backend/backendsettingsstore.h"
#include "fakeapp.h"
#include "platform/fake/fakesecretstore.h"
#include "testbackend.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString key = QStringLiteral("the-key");
const QString secret = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef");

template <typename Widget>
Widget* named(QWidget& window, const QString& name) {
    for (Widget* widget : window.findChildren<Widget*>())
        if (widget->accessibleName() == name || widget->text() == name)
            return widget;
    return nullptr;
}

template <>
QComboBox* named(QWidget& window, const QString& name) {
    for (QComboBox* widget : window.findChildren<QComboBox*>())
        if (widget->accessibleName() == name)
            return widget;
    return nullptr;
}

void type(QLineEdit* field, const QString& text) {
    field->setText(text);
    Q_EMIT field->editingFinished();
}

void choose(QComboBox* box, int index) {
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

// The fake app with a settings store and a window on it.
struct Fixture {
    Fixture() {
        controller = &app.make();
        QVERIFY(controller->start());
        window = std::make_unique<SettingsWindow>(
            SettingsWindow::Services{*controller, store, app.fake.settings, app.fake.scheduler},
            nullptr);
    }

    FakeApp app;
    QTemporaryDir dir;
    FakeSecretStore keyring;
    BackendSettingsStore store{
        app.backend, keyring, {}, dir.filePath(QStringLiteral("backend.conf"))};
    AppController* controller = nullptr;
    std::unique_ptr<SettingsWindow> window;
};

} // namespace

class TestSettingsWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hasItsSections() {
        Fixture f;
        QCOMPARE(f.window->sections(),
                 (QStringList{"General", "Backend", "Check-ins", "Remember my day", "Updates"}));
        QCOMPARE(f.window->windowTitle(), QStringLiteral("Tamsel Settings"));
        // The secrets are masked until asked for.
        QCOMPARE(named<QLineEdit>(*f.window, "Key")->echoMode(), QLineEdit::Password);
        QCOMPARE(named<QLineEdit>(*f.window, "Secret")->echoMode(), QLineEdit::Password);
        named<QCheckBox>(*f.window, "Show key and secret")->setChecked(true);
        QCOMPARE(named<QLineEdit>(*f.window, "Secret")->echoMode(), QLineEdit::Normal);
    }

    void theNextRequestGoesToTheNewAddress() {
        TestBackend first;
        TestBackend second;
        Fixture f;
        f.app.backend.set(BackendSettings(first.baseUrl(), key, secret));
        type(named<QLineEdit>(*f.window, "Address"), second.baseUrl());
        type(named<QLineEdit>(*f.window, "Key"), key);
        type(named<QLineEdit>(*f.window, "Secret"), secret);
        QTRY_COMPARE(f.app.backend.settings(), BackendSettings(second.baseUrl(), key, secret));
        QCOMPARE(f.keyring.secrets.value(BackendSettingsStore::secretName), secret);

        f.controller->menuRitualNow();
        QTRY_COMPARE(second.requests().size(), 1);
        QCOMPARE(second.requests().first().header("x-quib-secret"), secret.toUtf8());
        QVERIFY(first.requests().isEmpty());
    }

    void testConnectionSaysWhatHappened() {
        TestBackend backend;
        backend.setFallback(TestBackend::answer(R"({"error":"no"})", 401));
        Fixture f;
        named<QLineEdit>(*f.window, "Address")->setText(backend.baseUrl());
        named<QLineEdit>(*f.window, "Key")->setText(key);
        named<QLineEdit>(*f.window, "Secret")->setText(secret);
        QSignalSpy probed(f.window.get(), &SettingsWindow::probed);
        named<QPushButton>(*f.window, "Test connection")->click();
        QVERIFY(probed.wait(5000));
        QVERIFY2(f.window->probeText().contains(QStringLiteral("refused the key or the secret")),
                 qPrintable(f.window->probeText()));
    }

    void withoutAKeyringTheFileIsOffered() {
        Fixture f;
        f.keyring.available = false;
        named<QLineEdit>(*f.window, "Address")->setText(QStringLiteral("https://b.example.org"));
        named<QLineEdit>(*f.window, "Key")->setText(key);
        type(named<QLineEdit>(*f.window, "Secret"), secret);
        QTRY_VERIFY2(f.window->keepingText().contains(QStringLiteral("No keyring")),
                     qPrintable(f.window->keepingText()));
        QPushButton* keep = named<QPushButton>(*f.window, "Keep Them in a File Instead");
        QVERIFY(keep && !keep->isHidden());
        keep->click();
        QTRY_VERIFY2(f.window->keepingText().contains(QStringLiteral("readable by you only")),
                     qPrintable(f.window->keepingText()));
        QCOMPARE(f.store.secretsPlace(), BackendSettingsStore::SecretsPlace::file);
        QVERIFY(!(QFile::permissions(f.store.filePath()) &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther)));
    }

    void thePetGrowsInPlace_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("scale");
        QTest::newRow("1.5×") << 1 << 1.5;
        QTest::newRow("2×") << 2 << 2.0;
        QTest::newRow("3×") << 3 << 3.0;
    }
    void thePetGrowsInPlace() {
        QFETCH(int, index);
        QFETCH(double, scale);
        Fixture f;
        const QRectF before = f.app.window->geometry();
        choose(named<QComboBox>(*f.window, "Pet size"), index);
        const QRectF after = f.app.window->geometry();
        QCOMPARE(after.size(), before.size() * scale);
        // y grows upward: the bottom-right corner is (right, y).
        QCOMPARE(after.right(), before.right());
        QCOMPARE(after.y(), before.y());
        QCOMPARE(f.controller->petScale(), scale);
        // And back, to where it was.
        choose(named<QComboBox>(*f.window, "Pet size"), 0);
        QCOMPARE(f.app.window->geometry(), before);
    }

    void checkInsFollowTheSwitch_data() {
        QTest::addColumn<bool>("on");
        QTest::newRow("on: a request in the morning") << true;
        QTest::newRow("off: none") << false;
    }
    void checkInsFollowTheSwitch() {
        QFETCH(bool, on);
        TestBackend backend;
        backend.setFallback(TestBackend::answer(R"({"message":"Morning!"})"));
        Fixture f;
        f.app.backend.set(BackendSettings(backend.baseUrl(), key, secret));
        QCheckBox* box = named<QCheckBox>(*f.window, "Daily check-ins");
        box->setChecked(true);
        box->setChecked(on);
        // The clock stands at 9:00, in the morning window.
        f.app.fake.scheduler.advance(30);
        if (on) {
            QTRY_COMPARE(backend.requests().size(), 1);
            QCOMPARE(backend.requests().first().path, QByteArray("/functions/v1/ritual"));
        } else {
            QTest::qWait(200);
            QVERIFY(backend.requests().isEmpty());
        }
    }

    void movingTheMorningReArmsTheCheckIns() {
        TestBackend backend;
        backend.setFallback(TestBackend::answer(R"({"message":"Up early"})"));
        Fixture f;
        f.app.backend.set(BackendSettings(backend.baseUrl(), key, secret));
        // Switched on at 9:00 with the morning moved to start at 10: nothing yet.
        choose(named<QComboBox>(*f.window, "Morning check-in from"), 10);
        named<QCheckBox>(*f.window, "Daily check-ins")->setChecked(true);
        f.app.fake.scheduler.advance(30);
        QTest::qWait(100);
        QVERIFY(backend.requests().isEmpty());
        // Moved back to 8: the re-armed check finds the window open.
        choose(named<QComboBox>(*f.window, "Morning check-in from"), 8);
        f.app.fake.scheduler.advance(30);
        QTRY_COMPARE(backend.requests().size(), 1);
    }

    void rememberMyDayStartsStopsAndPauses() {
        Fixture f;
        ScreenPerception& perception = f.controller->perception();
        named<QCheckBox>(*f.window, "Remember my day")->setChecked(true);
        QVERIFY(perception.enabled());
        named<QPushButton>(*f.window, "Pause for an hour")->click();
        QVERIFY(perception.paused());
        f.app.fake.scheduler.advance(3601);
        QVERIFY(!perception.paused());
        named<QCheckBox>(*f.window, "Remember my day")->setChecked(false);
        QVERIFY(!perception.enabled());

        named<QLineEdit>(*f.window, "App to exclude")->setText(QStringLiteral("Signal"));
        named<QPushButton>(*f.window, "Add")->click();
        QCOMPARE(perception.userExclusions(), QStringList{"signal"});

        // Off at first; on keeps the next picture, off deletes the one kept.
        SentPictureKeeper& keeper = perception.sentPicture();
        QCheckBox* keep = named<QCheckBox>(*f.window, "Keep the last picture sent");
        QVERIFY(!keep->isChecked());
        keep->setChecked(true);
        QVERIFY(keeper.enabled());
        QSignalSpy kept(&keeper, &SentPictureKeeper::kept);
        keeper.keep(QByteArrayLiteral("jpeg"));
        QVERIFY(kept.wait(5000));
        QVERIFY(QFile::exists(keeper.fileName()));
        keep->setChecked(false);
        QVERIFY(!keeper.enabled());
        QVERIFY(!QFile::exists(keeper.fileName()));
    }

    void generalSwitchesActAtOnce() {
        Fixture f;
        named<QCheckBox>(*f.window, "Let clicks through")->setChecked(true);
        QVERIFY(f.app.window->clickThrough);
        named<QCheckBox>(*f.window, "Roaming freely")->setChecked(true);
        QVERIFY(f.controller->keepRoaming());
        choose(named<QComboBox>(*f.window, "Cursor"), 1);
        QCOMPARE(f.controller->state().cursorMode(), CursorMode::attract);
        named<QCheckBox>(*f.window, "Launch at login")->setChecked(true);
        QVERIFY(f.app.launchAtLogin.isEnabled());
    }

    // "Running Apps…" offers the applications with a window open, each once, without ours
    // and those kept out already; the one picked is excluded, and typing a name still works.
    void excludesAnAppWithAWindowOpen() {
        Fixture f;
        ScreenPerception& perception = f.controller->perception();
        perception.addExclusion(QStringLiteral("Signal"));
        const auto window = [](const QString& id, const QString& name, qint64 pid) {
            StackedWindow shown;
            shown.frame = QRect(0, 0, 800, 600);
            shown.app = RunningApplication{id, name, pid};
            shown.title = name;
            return shown;
        };
        f.app.fake.windowStack.list = {
            window(QStringLiteral("org.gnome.Terminal"), QStringLiteral("Terminal"), 300),
            window(QStringLiteral("firefox-esr"), QStringLiteral("Firefox ESR"), 100),
            window(QStringLiteral("firefox-esr"), QStringLiteral("Firefox ESR"), 100),
            window(QStringLiteral("tamsel"), QStringLiteral("Tamsel"),
                   QCoreApplication::applicationPid()),
            window(QStringLiteral("org.keepassxc.KeePassXC"), QStringLiteral("KeePassXC"), 400),
            window(QStringLiteral("signal-desktop"), QStringLiteral("Signal"), 500),
            window(QStringLiteral("xterm"), QString(), 600),
            window(QStringLiteral("org.gnome.Calculator"), QStringLiteral("Calculator"), 700),
        };
        QSignalSpy offered(f.window.get(), &SettingsWindow::runningAppsOffered);
        named<QPushButton>(*f.window, "Exclude one of the running apps")->click();
        QTRY_COMPARE(offered.size(), 1);
        auto* menu = offered.first().first().value<QMenu*>();
        QStringList titles;
        for (const QAction* action : menu->actions())
            titles << action->text();
        QCOMPARE(titles, (QStringList{"Calculator", "Firefox ESR", "Terminal"}));
        menu->actions().at(1)->trigger();
        QCOMPARE(perception.userExclusions(), (QStringList{"signal", "firefox esr"}));
        QVERIFY(perception.isExcluded(f.app.fake.windowStack.list.at(1).app));

        // Where the desktop tells no windows, the menu says so and adding by name remains.
        f.app.fake.windowStack.known = false;
        named<QPushButton>(*f.window, "Exclude one of the running apps")->click();
        QTRY_COMPARE(offered.size(), 2);
        menu = offered.last().first().value<QMenu*>();
        QCOMPARE(menu->actions().size(), 1);
        QVERIFY(!menu->actions().first()->isEnabled());
        named<QLineEdit>(*f.window, "App to exclude")->setText(QStringLiteral("Terminal"));
        named<QPushButton>(*f.window, "Add")->click();
        QCOMPARE(perception.userExclusions(), (QStringList{"signal", "firefox esr", "terminal"}));
    }
};

QTEST_MAIN(TestSettingsWindow)
#include "tst_settingswindow.moc"
