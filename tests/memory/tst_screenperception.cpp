// SPDX-License-Identifier: MIT
#include "backend/backendclient.h"
#include "backend/backendsettings.h"
#include "backend/backendsettingsholder.h"
#include "memory/memorystore.h"
#include "memory/screenperception.h"
#include "messagecapture.h"
#include "platform/fake/fakeplatform.h"
#include "platform/fake/fakescreencapture.h"
#include "platform/timerscheduler.h"
#include "testbackend.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(StackedWindow)

namespace {

const QString key = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoiYW5vbiJ9.cGVyY2VwdGlvbg");
const QString secret = QStringLiteral("fedcba9876543210fedcba9876543210fedcba9876543210");
const QByteArray observePath = QByteArrayLiteral("/functions/v1/observe-screen");

RunningApplication app(const QString& id, const QString& name) {
    return RunningApplication{id.isEmpty() ? std::nullopt : std::optional(id),
                              name.isEmpty() ? std::nullopt : std::optional(name), 1};
}

QByteArray observation(const QString& text, bool shouldNudge = false,
                       const QJsonValue& nudgeText = QJsonValue::Undefined,
                       const QJsonObject& action = {}) {
    QJsonObject body{{QStringLiteral("observation"), text},
                     {QStringLiteral("shouldNudge"), shouldNudge},
                     {QStringLiteral("mood"), QStringLiteral("coding")}};
    if (!nudgeText.isUndefined())
        body.insert(QStringLiteral("nudgeText"), nudgeText);
    if (!action.isEmpty())
        body.insert(QStringLiteral("suggestedAction"), action);
    return QJsonDocument(QJsonObject{{QStringLiteral("observation"), body}})
        .toJson(QJsonDocument::Compact);
}

StackedWindow window(QRect frame, const QString& id, const QString& name,
                     const QString& title = QString(), bool active = false) {
    StackedWindow w{frame, app(id, name), title, active};
    return w;
}

// The picture the backend received.
QImage sentPicture(const QJsonObject& body) {
    return QImage::fromData(
        QByteArray::fromBase64(body.value(QStringLiteral("image")).toString().toLatin1(),
                               QByteArray::AbortOnBase64DecodingErrors),
        "JPEG");
}

// Whether every pixel of `area` is within `tolerance` of `color` in each channel (JPEG
// noise).
bool flat(const QImage& picture, QRect area, QColor color, int tolerance = 12) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) > tolerance ||
                std::abs(c.green() - color.green()) > tolerance ||
                std::abs(c.blue() - color.blue()) > tolerance)
                return false;
        }
    return true;
}

} // namespace

class TestScreenPerception : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestBackend> m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakePlatform> m_fake;
    std::unique_ptr<MemoryStore> m_memory;
    FakeScreenCapture m_capture;
    BackendSettingsHolder m_backend;
    // The exchange with the test server takes real time while the schedule jumps ahead.
    TimerScheduler m_networkClock;
    std::unique_ptr<BackendClient> m_client;
    QList<Nudge> m_nudges;

    std::unique_ptr<ScreenPerception> make() {
        auto perception = std::make_unique<ScreenPerception>(
            m_fake->scheduler, m_fake->settings, m_fake->workspace, m_capture, m_fake->windowStack,
            m_fake->browserTabs, *m_client, *m_memory);
        perception->onNudge = [this](const Nudge& nudge) { m_nudges.append(nudge); };
        return perception;
    }
    std::unique_ptr<ScreenPerception> makeOn() {
        m_fake->settings.setValue(QStringLiteral("quib.perception.enabled"), true);
        return make();
    }
    // Advances the clock and lets an observation under way finish.
    void advance(ScreenPerception& perception, double seconds) {
        m_fake->scheduler.advance(seconds);
        if (!perception.inFlight())
            return;
        QSignalSpy done(&perception, &ScreenPerception::inFlightChanged);
        QVERIFY(done.wait(5000));
    }
    QJsonObject sent(qsizetype index) const {
        return QJsonDocument::fromJson(m_server->requests().at(index).body).object();
    }
    QJsonObject context(qsizetype index) const {
        return sent(index).value(QStringLiteral("context")).toObject();
    }

private Q_SLOTS:
    void initTestCase() { MessageCapture::install(); }

    void init() {
        m_server = std::make_unique<TestBackend>();
        QVERIFY(m_server->isListening());
        m_server->setFallback(TestBackend::answer(observation(QStringLiteral("Reading mail"))));
        m_backend.set(BackendSettings(m_server->baseUrl(), key, secret));
        m_dir = std::make_unique<QTemporaryDir>();
        m_client.reset();
        m_fake = std::make_unique<FakePlatform>();
        m_client = std::make_unique<BackendClient>(m_backend, m_networkClock);
        m_memory = std::make_unique<MemoryStore>(m_dir->path(), m_fake->scheduler);
        m_capture = FakeScreenCapture();
        m_nudges.clear();
        MessageCapture::clear();
    }

    void cleanup() {
        const QString leak = MessageCapture::firstContaining({key, secret});
        QVERIFY2(leak.isEmpty(), qPrintable(leak));
        // A picture in Base64 would make a very long line.
        for (const QString& line : MessageCapture::all())
            QVERIFY2(line.size() < 400, qPrintable(line.left(80)));
    }

    void captureSizeNeverEnlarges_data() {
        QTest::addColumn<QSize>("display");
        QTest::addColumn<QSize>("frame");
        QTest::newRow("2560x1440") << QSize(2560, 1440) << QSize(1280, 720);
        QTest::newRow("1920x1080") << QSize(1920, 1080) << QSize(1280, 720);
        QTest::newRow("1024x768") << QSize(1024, 768) << QSize(1024, 768);
        QTest::newRow("very wide") << QSize(12800, 5) << QSize(1280, 1);
    }
    void captureSizeNeverEnlarges() {
        QFETCH(QSize, display);
        QFETCH(QSize, frame);
        QCOMPARE(ScreenPerception::captureSize(display), frame);
    }

    void tickSendsPictureContextAndMemoryThenRemembers() {
        m_capture.monitors = {QRect(0, 0, 2560, 1440)};
        m_fake->workspace.front = app(QStringLiteral("firefox"), QStringLiteral("Firefox"));
        m_memory->record(QStringLiteral("interaction"), std::nullopt, QStringLiteral("Asked"));
        const QStringList digest = m_memory->promptContext(30);
        m_fake->scheduler.advance(3600); // the hour sent is the one at the tick: 10
        auto perception = makeOn();
        QSignalSpy taken(perception.get(), &ScreenPerception::pictureTaken);
        advance(*perception, 11.9);
        QCOMPARE(m_capture.captures, 0);
        advance(*perception, 0.1);
        QCOMPARE(taken.size(), 1);

        QCOMPARE(m_server->requests().size(), 1);
        const TestBackend::Request& request = m_server->requests().first();
        QCOMPARE(request.path, observePath);
        QCOMPARE(request.header("x-quib-secret"), secret.toUtf8());
        QVERIFY2(request.body.size() < 250 * 1024, QByteArray::number(request.body.size()));
        const QJsonObject body = sent(0);
        QCOMPARE(body.value(QStringLiteral("mediaType")).toString(), QStringLiteral("image/jpeg"));
        const QImage picture = QImage::fromData(
            QByteArray::fromBase64(body.value(QStringLiteral("image")).toString().toLatin1(),
                                   QByteArray::AbortOnBase64DecodingErrors),
            "JPEG");
        QCOMPARE(picture.size(), QSize(1280, 720));
        QCOMPARE(context(0), (QJsonObject{{QStringLiteral("app"), QStringLiteral("Firefox")},
                                          {QStringLiteral("secondsInApp"), 0},
                                          {QStringLiteral("hour"), 10},
                                          {QStringLiteral("lastNudge"), QString()}}));
        QCOMPARE(body.value(QStringLiteral("memory")).toArray(),
                 QJsonArray::fromStringList(digest));

        QCOMPARE(perception->watching(), QStringLiteral("Firefox"));
        QCOMPARE(perception->lastObservation(), QStringLiteral("Reading mail"));
        QCOMPARE(m_memory->entries().size(), 2);
        const MemoryEntry& remembered = m_memory->entries().last();
        QCOMPARE(remembered.kind, QStringLiteral("observation"));
        QCOMPARE(remembered.app, std::optional(QStringLiteral("Firefox")));
        QCOMPARE(remembered.content, QStringLiteral("Reading mail"));
        QVERIFY(MessageCapture::all().contains(QStringLiteral("Perception.tick = sent")));
    }

    void whichWindowsArePaintedOver_data() {
        QTest::addColumn<StackedWindow>("beside");
        QTest::addColumn<QStringList>("userWords");
        QTest::addColumn<bool>("masked");
        const QRect place(100, 100, 400, 300);
        const QStringList none;
        QTest::newRow("password manager by id")
            << window(place, QStringLiteral("org.keepassxc.KeePassXC"), QStringLiteral("KeePassXC"))
            << none << true;
        QTest::newRow("banking by name")
            << window(place, QStringLiteral("bankapp"), QStringLiteral("Example Bank")) << none
            << true;
        QTest::newRow("never-watch word")
            << window(place, QStringLiteral("signal"), QStringLiteral("Signal"))
            << QStringList{QStringLiteral("signal")} << true;
        QTest::newRow("private browser window")
            << window(place, QStringLiteral("firefox"), QStringLiteral("Firefox"),
                      QStringLiteral("Secret \u2014 Mozilla Firefox Private Browsing"))
            << none << true;
        QTest::newRow("ordinary browser window")
            << window(place, QStringLiteral("firefox"), QStringLiteral("Firefox"),
                      QStringLiteral("News \u2014 Mozilla Firefox"))
            << none << false;
        StackedWindow own = window(place, QStringLiteral("tamsel"), QStringLiteral("Tamsel"),
                                   QStringLiteral("Nibbet"));
        own.app.pid = QCoreApplication::applicationPid();
        QTest::newRow("our own window") << own << none << true;
        QTest::newRow("ordinary app")
            << window(place, QStringLiteral("org.gnome.Terminal"), QStringLiteral("Terminal"))
            << none << false;
    }
    void whichWindowsArePaintedOver() {
        QFETCH(StackedWindow, beside);
        QFETCH(QStringList, userWords);
        QFETCH(bool, masked);
        m_fake->settings.setValue(QStringLiteral("quib.perception.userExclusions"), userWords);
        m_fake->browserTabs.privateTitles = {
            QStringLiteral("Secret \u2014 Mozilla Firefox Private Browsing")};
        const StackedWindow editor = window(QRect(0, 0, 1440, 900), QStringLiteral("code"),
                                            QStringLiteral("Code"), QString(), true);
        m_fake->windowStack.list = {beside, editor};
        m_fake->workspace.front = editor.app;
        auto perception = makeOn();
        advance(*perception, 12);
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(m_capture.lastMasks, masked ? QList<QRect>{beside.frame} : QList<QRect>());
    }

    // The block goes over the window's whole frame in the picture's own pixels, before it
    // is scaled: what is sent there is one flat colour; the rest of the screen is as it was.
    // Where the desktop lists its windows but not their places (wlroots), nothing can be
    // painted over: a look happens only with a known app in front and no private window open
    // anywhere; where it does not even list them, never. The watching line and the note say so.
    void withoutPlacesAnyPrivateWindowStopsTheLook_data() {
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("frontKnown");
        QTest::addColumn<StackedWindow>("other");
        QTest::addColumn<QString>("watching"); // empty: the look happens
        const QRect nowhere;
        const StackedWindow terminal =
            window(nowhere, QStringLiteral("org.gnome.Terminal"), QStringLiteral("Terminal"));
        QTest::newRow("nothing private open") << true << true << terminal << QString();
        QTest::newRow("a password manager behind")
            << true << true
            << window(nowhere, QStringLiteral("org.keepassxc.KeePassXC"),
                      QStringLiteral("KeePassXC"))
            << QStringLiteral("paused — KeePassXC is open");
        QTest::newRow("a never-watch app behind")
            << true << true << window(nowhere, QStringLiteral("signal"), QStringLiteral("Signal"))
            << QStringLiteral("paused — Signal is open");
        QTest::newRow("a private browser window behind")
            << true << true
            << window(nowhere, QStringLiteral("firefox"), QStringLiteral("Firefox"),
                      QStringLiteral("Secret \u2014 Mozilla Firefox Private Browsing"))
            << QStringLiteral("paused — Firefox is open");
        StackedWindow own = window(nowhere, QStringLiteral("tamsel"), QStringLiteral("Tamsel"),
                                   QStringLiteral("Nibbet"));
        own.app.pid = QCoreApplication::applicationPid();
        QTest::newRow("our own window") << true << true << own << QString();
        QTest::newRow("nothing known in front")
            << true << false << terminal
            << QStringLiteral("paused — this desktop does not say which app is in front");
        QTest::newRow("no list at all")
            << false << true << terminal
            << QStringLiteral("paused — this desktop does not say which windows are open");
    }
    void withoutPlacesAnyPrivateWindowStopsTheLook() {
        QFETCH(bool, listed);
        QFETCH(bool, frontKnown);
        QFETCH(StackedWindow, other);
        QFETCH(QString, watching);
        m_fake->settings.setValue(QStringLiteral("quib.perception.userExclusions"),
                                  QStringList{QStringLiteral("signal")});
        m_fake->browserTabs.privateTitles = {
            QStringLiteral("Secret \u2014 Mozilla Firefox Private Browsing")};
        const StackedWindow editor =
            window(QRect(), QStringLiteral("code"), QStringLiteral("Code"), QString(), true);
        m_fake->windowStack.list = {other, editor};
        m_fake->windowStack.known = listed;
        if (frontKnown)
            m_fake->workspace.front = editor.app;
        auto perception = makeOn();
        QCOMPARE(perception->windowsNote(), QString());
        advance(*perception, 12);
        QCOMPARE(perception->windowsKnown(), listed ? ScreenPerception::WindowsKnown::listOnly
                                                    : ScreenPerception::WindowsKnown::nothing);
        QVERIFY(
            perception->windowsNote().startsWith(QStringLiteral("This desktop does not tell")) ||
            perception->windowsNote().startsWith(QStringLiteral("This desktop tells neither")));
        if (watching.isEmpty()) {
            QCOMPARE(m_server->requests().size(), 1);
            QCOMPARE(m_capture.lastMasks, QList<QRect>());
            QCOMPARE(perception->watching(), QStringLiteral("Code"));
        } else {
            QCOMPARE(m_capture.captures, 0);
            QCOMPARE(m_server->requests().size(), 0);
            QCOMPARE(perception->watching(), watching);
        }
    }

    void thePictureSentIsMaskedBeforeScaling() {
        QImage desktop(2560, 1440, QImage::Format_RGB32);
        desktop.fill(Qt::white);
        for (int x = 0; x < desktop.width(); x += 8) // fine detail that scaling would blur
            for (int y = 0; y < desktop.height(); ++y)
                desktop.setPixelColor(x, y, Qt::black);
        m_capture.monitors = {QRect(0, 0, 2560, 1440)};
        m_capture.desktop = desktop;
        const StackedWindow editor = window(QRect(0, 0, 2560, 1440), QStringLiteral("code"),
                                            QStringLiteral("Code"), QString(), true);
        const StackedWindow vault =
            window(QRect(1600, 200, 800, 600), QStringLiteral("org.keepassxc.KeePassXC"),
                   QStringLiteral("KeePassXC"));
        m_fake->windowStack.list = {editor, vault};
        auto perception = makeOn();
        advance(*perception, 12);
        QCOMPARE(m_server->requests().size(), 1);
        const QImage picture = sentPicture(sent(0));
        QCOMPARE(picture.size(), QSize(1280, 720));
        // Half the size, one JPEG block in from each edge, where the stripes beside ring.
        QVERIFY(flat(picture, QRect(816, 116, 368, 268), JpegFrame::maskColor));
        QVERIFY(!flat(picture, QRect(100, 100, 200, 200), JpegFrame::maskColor, 40));
    }

    void picturesTheMonitorOfTheFrontWindow_data() {
        QTest::addColumn<QRect>("front"); // empty: no window in front
        QTest::addColumn<QRect>("display");
        const QRect primary(0, 0, 1920, 1080);
        const QRect second(1920, 200, 1280, 1024);
        QTest::newRow("on the second monitor") << QRect(2000, 300, 600, 400) << second;
        QTest::newRow("on the primary") << QRect(10, 10, 600, 400) << primary;
        QTest::newRow("mostly on the second") << QRect(1800, 300, 800, 400) << second;
        QTest::newRow("nothing in front") << QRect() << primary;
        QTest::newRow("on no monitor") << QRect(5000, 5000, 10, 10) << primary;
    }
    void picturesTheMonitorOfTheFrontWindow() {
        QFETCH(QRect, front);
        QFETCH(QRect, display);
        m_capture.monitors = {QRect(0, 0, 1920, 1080), QRect(1920, 200, 1280, 1024)};
        if (!front.isEmpty())
            m_fake->windowStack.list = {
                window(front, QStringLiteral("code"), QStringLiteral("Code"), QString(), true)};
        auto perception = makeOn();
        advance(*perception, 12);
        QCOMPARE(m_capture.lastDisplay, display);
        QCOMPARE(sentPicture(sent(0)).size(), ScreenPerception::captureSize(display.size()));
    }

    // A private window that shows up or moves between the look at the windows and the picture
    // may be in the picture uncovered: that picture is not sent. Where places are unknown, a
    // private app that opens meanwhile does the same, and keeps the next look back too.
    void aPrivateWindowMovingDuringThePictureDropsIt_data() {
        QTest::addColumn<QList<StackedWindow>>("before");
        QTest::addColumn<QList<StackedWindow>>("after");
        QTest::addColumn<bool>("nextGoesOut");
        const StackedWindow vault =
            window(QRect(100, 100, 300, 200), QStringLiteral("org.keepassxc.KeePassXC"),
                   QStringLiteral("KeePassXC"));
        StackedWindow moved = vault;
        moved.frame.translate(400, 0);
        QTest::newRow("a private window moves") << QList{vault} << QList{moved} << true;
        const StackedWindow editor =
            window(QRect(), QStringLiteral("code"), QStringLiteral("Code"), QString(), true);
        StackedWindow opened = vault;
        opened.frame = QRect();
        QTest::newRow("a private app opens where places are unknown")
            << QList{editor} << QList{opened, editor} << false;
    }
    void aPrivateWindowMovingDuringThePictureDropsIt() {
        QFETCH(QList<StackedWindow>, before);
        QFETCH(QList<StackedWindow>, after);
        QFETCH(bool, nextGoesOut);
        m_fake->windowStack.list = before;
        for (const StackedWindow& w : before)
            if (w.active)
                m_fake->workspace.front = w.app;
        m_fake->windowStack.afterAsked = [this, after] {
            m_fake->windowStack.list = after;
            m_fake->windowStack.afterAsked = nullptr;
        };
        auto perception = makeOn();
        advance(*perception, 12);
        QCOMPARE(m_capture.captures, 1);
        QCOMPARE(m_server->requests().size(), 0);
        QVERIFY(MessageCapture::all().contains(
            QStringLiteral("Perception.tick = dropped (windows moved)")));
        // Where it stays put, the next look goes out.
        advance(*perception, 240);
        QCOMPARE(m_server->requests().size(), nextGoesOut ? 1 : 0);
    }

    void nothingInFrontIsYourScreen() {
        auto perception = makeOn();
        advance(*perception, 12);
        QCOMPARE(context(0).value(QStringLiteral("app")).toString(), QStringLiteral("your screen"));
        QCOMPARE(m_memory->entries().last().app, std::optional(QStringLiteral("your screen")));
        QCOMPARE(perception->watching(), QStringLiteral("your screen"));
    }

    void exclusions_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("userWords");
        QTest::addColumn<bool>("excluded");
        const QStringList none;
        QTest::newRow("id prefix, any case") << "com.1Password.1password-mac"
                                             << "1P" << none << true;
        QTest::newRow("needle bank") << ""
                                     << "Example Bank" << none << true;
        QTest::newRow("needle vault") << ""
                                      << "Vault Tools" << none << true;
        QTest::newRow("KeePassXC") << "org.keepassxc.KeePassXC"
                                   << "KeePassXC" << none << true;
        QTest::newRow("Bitwarden flatpak") << "com.bitwarden.desktop"
                                           << "Bitwarden" << none << true;
        QTest::newRow("1Password on Linux") << "1password"
                                            << "1Password" << none << true;
        QTest::newRow("Seahorse") << "org.gnome.seahorse.Application"
                                  << "Passwords and Keys" << none << true;
        QTest::newRow("KWalletManager") << "org.kde.kwalletmanager5"
                                        << "KWalletManager" << none << true;
        QTest::newRow("Electrum by id") << "electrum"
                                        << "Electrum" << none << true;
        QTest::newRow("Electrum by name") << ""
                                          << "Electrum Bitcoin Wallet" << none << true;
        QTest::newRow("user word") << "slack"
                                   << "Slack" << QStringList{QStringLiteral("slack")} << true;
        QTest::newRow("user word, other app")
            << "firefox"
            << "Firefox" << QStringList{QStringLiteral("slack")} << false;
        QTest::newRow("empty user word matches nothing")
            << "firefox"
            << "Firefox" << QStringList{QString()} << false;
        QTest::newRow("ordinary app") << "org.gnome.Terminal"
                                      << "Terminal" << none << false;
        QTest::newRow("nothing in front") << ""
                                          << "" << none << false;
    }
    void exclusions() {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QStringList, userWords);
        QFETCH(bool, excluded);
        m_fake->settings.setValue(QStringLiteral("quib.perception.userExclusions"), userWords);
        auto perception = make();
        const std::optional<RunningApplication> front =
            id.isEmpty() && name.isEmpty() ? std::nullopt : std::optional(app(id, name));
        QCOMPARE(perception->isExcluded(front), excluded);
    }

    void neverWatchWords() {
        auto perception = make();
        perception->addExclusion(QStringLiteral("  Slack \n"));
        perception->addExclusion(QStringLiteral("slack"));
        perception->addExclusion(QStringLiteral("   "));
        perception->addExclusion(QStringLiteral("Signal"));
        QCOMPARE(perception->userExclusions(),
                 (QStringList{QStringLiteral("slack"), QStringLiteral("signal")}));
        QCOMPARE(
            m_fake->settings.value(QStringLiteral("quib.perception.userExclusions")).toStringList(),
            perception->userExclusions());
        QVERIFY(perception->isExcluded(app(QString(), QStringLiteral("Slack"))));
        perception->removeExclusion(QStringLiteral("SLACK"));
        QCOMPARE(perception->userExclusions(), QStringList{QStringLiteral("signal")});
        QCOMPARE(make()->userExclusions(), QStringList{QStringLiteral("signal")});
    }

    void privateAppOrLockedScreenIsNeverCaptured() {
        auto perception = makeOn();
        m_fake->workspace.front =
            app(QStringLiteral("org.keepassxc.KeePassXC"), QStringLiteral("KeePassXC"));
        advance(*perception, 12);
        QCOMPARE(perception->watching(), QStringLiteral("paused — KeePassXC is private"));
        QVERIFY(
            MessageCapture::all().contains(QStringLiteral("Perception.tick = paused (private)")));

        m_fake->workspace.front = app(QStringLiteral("firefox"), QStringLiteral("Firefox"));
        m_capture.locked = true;
        advance(*perception, 240);
        QVERIFY(
            MessageCapture::all().contains(QStringLiteral("Perception.tick = skipped (locked)")));
        QCOMPARE(m_capture.captures, 0);
        QCOMPARE(m_server->requests().size(), 0);
        QCOMPARE(m_memory->entries().size(), 0);
    }

    // The last picture is kept only on request, exactly as the backend received it, private,
    // and never written through a link; switching the keeping off deletes it. A picture that
    // could not be taken shows nothing and keeps nothing.
    void theLastPictureSentIsKeptOnlyOnRequest() {
        auto perception = makeOn();
        SentPictureKeeper& keeper = perception->sentPicture();
        const QString file = keeper.fileName();
        QCOMPARE(QFileInfo(file).absolutePath(), QFileInfo(m_memory->fileName()).absolutePath());
        QSignalSpy taken(perception.get(), &ScreenPerception::pictureTaken);
        advance(*perception, 12);
        QCOMPARE(m_server->requests().size(), 1);
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(!keeper.picture());

        keeper.setEnabled(true);
        QCOMPARE(m_fake->settings.value(SentPictureKeeper::enabledKey), QVariant(true));
        // Whatever the link points at stays as it was.
        const QString elsewhere = m_dir->filePath(QStringLiteral("elsewhere"));
        QFile target(elsewhere);
        QVERIFY(target.open(QIODevice::WriteOnly));
        target.write("untouched");
        target.close();
        QVERIFY(QFile::link(elsewhere, file));
        QSignalSpy kept(&keeper, &SentPictureKeeper::kept);
        advance(*perception, 240);
        QTRY_COMPARE(kept.size(), 1);
        const QByteArray received =
            QByteArray::fromBase64(sent(1).value(QStringLiteral("image")).toString().toLatin1(),
                                   QByteArray::AbortOnBase64DecodingErrors);
        QVERIFY(!received.isEmpty());
        QVERIFY(!QFileInfo(file).isSymLink());
        QFile kept1(file);
        QVERIFY(kept1.open(QIODevice::ReadOnly));
        QCOMPARE(kept1.readAll(), received);
        QCOMPARE(keeper.picture(), std::optional(received));
        QCOMPARE(QFileInfo(file).permissions() & QFile::Permissions(0x7077),
                 QFile::ReadOwner | QFile::WriteOwner);
        QFile back(elsewhere);
        QVERIFY(back.open(QIODevice::ReadOnly));
        QCOMPARE(back.readAll(), QByteArray("untouched"));

        m_capture.failCapture = true;
        advance(*perception, 240);
        QCOMPARE(taken.size(), 2);
        QCOMPARE(keeper.picture(), std::optional(received));

        keeper.setEnabled(false);
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(!keeper.picture());
        QCOMPARE(m_fake->settings.value(SentPictureKeeper::enabledKey), QVariant(false));
    }

    void secondsInAppCountFromTheFirstSighting() {
        auto perception = makeOn();
        const RunningApplication editor = app(QStringLiteral("code"), QStringLiteral("Code"));
        m_fake->workspace.front = editor;
        advance(*perception, 12);
        advance(*perception, 240);
        advance(*perception, 240);
        m_fake->workspace.front = app(QStringLiteral("bitwarden"), QStringLiteral("Bitwarden"));
        advance(*perception, 240);
        m_fake->workspace.front = editor;
        advance(*perception, 240);
        QCOMPARE(m_server->requests().size(), 4);
        QList<int> seconds;
        for (qsizetype i = 0; i < 4; ++i)
            seconds << context(i).value(QStringLiteral("secondsInApp")).toInt(-1);
        // Looks at 12 s, then on the 240 s beat: 240, 480, (720 private), 960.
        QCOMPARE(seconds, (QList<int>{0, 228, 468, 0}));
    }

    void newNudgesOnly() {
        const QJsonObject draft{{QStringLiteral("kind"), QStringLiteral("messages.draft")},
                                {QStringLiteral("detail"), QStringLiteral("to Mom: running late")}};
        for (const QByteArray& body :
             {observation(QStringLiteral("a"), true, QStringLiteral(" Stretch? "), draft),
              observation(QStringLiteral("b"), true, QStringLiteral("Stretch?")),
              observation(QStringLiteral("c"), false, QStringLiteral("Not shown")),
              observation(QStringLiteral("d"), true, QStringLiteral(" \n ")),
              observation(QStringLiteral("e"), true, QJsonValue::Null),
              observation(QStringLiteral("f"), true, QStringLiteral("Water?")),
              observation(QStringLiteral("g"), true, QStringLiteral("Stretch?"))})
            m_server->respond(TestBackend::answer(body), observePath);
        auto perception = makeOn();
        advance(*perception, 12);
        for (int i = 0; i < 6; ++i)
            advance(*perception, 240);

        QCOMPARE(m_nudges, (QList<Nudge>{{QStringLiteral("Stretch?"),
                                          QStringLiteral("draft a message to Mom: running late")},
                                         {QStringLiteral("Water?"), std::nullopt},
                                         {QStringLiteral("Stretch?"), std::nullopt}}));
        QCOMPARE(context(1).value(QStringLiteral("lastNudge")).toString(),
                 QStringLiteral("Stretch?"));
        QCOMPARE(perception->lastNudge(), std::optional(QStringLiteral("Stretch?")));
        QCOMPARE(m_memory->entries().size(), 7);
    }

    void utterances_data() {
        QTest::addColumn<QString>("kind"); // "-" for no kind
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("utterance"); // "-" for none
        QTest::newRow("open_url trimmed") << "open_url"
                                          << "  https://a.example  "
                                          << "open https://a.example";
        QTest::newRow("open_app") << "open_app"
                                  << "Calendar"
                                  << "open Calendar";
        QTest::newRow("draft") << "messages.draft"
                               << "to Mom: running late"
                               << "draft a message to Mom: running late";
        QTest::newRow("empty detail") << "open_app"
                                      << ""
                                      << "-";
        QTest::newRow("case matters") << "Open_URL"
                                      << "x"
                                      << "-";
        QTest::newRow("other kind") << "remind"
                                    << "x"
                                    << "-";
        QTest::newRow("no kind") << "-"
                                 << "x"
                                 << "-";
    }
    void utterances() {
        QFETCH(QString, kind);
        QFETCH(QString, detail);
        QFETCH(QString, utterance);
        const ScreenPerception::SuggestedAction action{
            kind == QLatin1String("-") ? std::nullopt : std::optional(kind), detail};
        const std::optional<QString> expected =
            utterance == QLatin1String("-") ? std::nullopt : std::optional(utterance);
        QCOMPARE(ScreenPerception::utterance(action), expected);
        QCOMPARE(ScreenPerception::utterance(std::nullopt), std::nullopt);
    }

    void badAnswersChangeNothingAndTheNextTickSends_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        const QByteArray good = observation(QStringLiteral("x"), true, QStringLiteral("Nudge"));
        QTest::newRow("500") << 500 << good;
        QTest::newRow("201") << 201 << good;
        QTest::newRow("not JSON") << 200 << QByteArray("observation");
        QTest::newRow("no shouldNudge")
            << 200 << QByteArray(R"({"observation":{"observation":"x","nudgeText":"Nudge"}})");
        QTest::newRow("nudgeText of the wrong type")
            << 200
            << QByteArray(
                   R"({"observation":{"observation":"x","shouldNudge":true,"nudgeText":1}})");
        QTest::newRow("flat") << 200 << QByteArray(R"({"observation":"x","shouldNudge":true})");
    }
    void badAnswersChangeNothingAndTheNextTickSends() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        m_server->respond(TestBackend::answer(body, status), observePath);
        auto perception = makeOn();
        advance(*perception, 12);
        QVERIFY(perception->lastObservation().isEmpty());
        QCOMPARE(m_memory->entries().size(), 0);
        QVERIFY(m_nudges.isEmpty());
        QVERIFY(!perception->inFlight());
        advance(*perception, 240);
        QCOMPARE(m_server->requests().size(), 2);
        QCOMPARE(perception->lastObservation(), QStringLiteral("Reading mail"));
    }

    void aSlowAnswerHoldsTheNextTick() {
        m_server->respond(TestBackend::answer(observation(QStringLiteral("slow")), 200, 0.5),
                          observePath);
        auto perception = makeOn();
        m_fake->scheduler.advance(12);
        QVERIFY(perception->inFlight());
        m_fake->scheduler.advance(240);
        QCOMPARE(m_capture.captures, 1);
        QSignalSpy done(perception.get(), &ScreenPerception::inFlightChanged);
        QVERIFY(done.wait(5000));
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(perception->lastObservation(), QStringLiteral("slow"));
    }

    void permissionAndSwitch() {
        m_capture.granted = false;
        auto perception = make();
        QCOMPARE(m_fake->scheduler.pendingCount(), 0);
        perception->setEnabled(true);
        QCOMPARE(m_capture.accessRequests, 1);
        QVERIFY(perception->needsPermission());
        QCOMPARE(m_fake->settings.value(QStringLiteral("quib.perception.enabled")), QVariant(true));
        advance(*perception, 12);
        QCOMPARE(m_capture.captures, 0);

        m_capture.granted = true;
        advance(*perception, 240);
        QVERIFY(!perception->needsPermission());
        QCOMPARE(m_capture.captures, 1);
        QCOMPARE(perception->watching(), QStringLiteral("your screen"));

        perception->setEnabled(false);
        QCOMPARE(perception->watching(), QStringLiteral("—"));
        advance(*perception, 3 * 240);
        QCOMPARE(m_capture.captures, 1);
        QCOMPARE(m_fake->scheduler.pendingCount(), 0);
        perception->openScreenRecordingSettings();
        QCOMPARE(m_capture.settingsOpened, 1);
    }

    void noBackendTakesNoPicture() {
        m_backend.set(BackendSettings());
        auto perception = makeOn();
        advance(*perception, 12);
        QCOMPARE(m_capture.captures, 0);
        QCOMPARE(m_server->requests().size(), 0);
    }

    // Perception keeps no backend settings of its own: once some are given it looks at the
    // next tick, and each picture goes where the settings say at that moment.
    void eachLookUsesTheSettingsAsTheyAreThen() {
        const BackendSettings configured = m_backend.settings();
        m_backend.set(BackendSettings());
        auto perception = makeOn();
        advance(*perception, 12);
        QCOMPARE(m_capture.captures, 0);

        m_backend.set(configured);
        advance(*perception, 240);
        QCOMPARE(m_capture.captures, 1);
        QCOMPARE(m_server->requests().size(), 1);

        TestBackend other;
        QVERIFY(other.isListening());
        other.setFallback(TestBackend::answer(observation(QStringLiteral("Writing"))));
        const QString otherKey = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoiYW5vbiJ9.ZWxzZQ");
        const QString otherSecret = QStringLiteral("1111222233334444555566667777888899990000");
        m_backend.set(BackendSettings(other.baseUrl(), otherKey, otherSecret));
        advance(*perception, 240);
        QCOMPARE(m_capture.captures, 2);
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(other.requests().size(), 1);
        QCOMPARE(other.requests().first().path, observePath);
        QCOMPARE(other.requests().first().header("apikey"), otherKey.toUtf8());
        QCOMPARE(other.requests().first().header("x-quib-secret"), otherSecret.toUtf8());
        QCOMPARE(perception->lastObservation(), QStringLiteral("Writing"));
    }
};

QTEST_GUILESS_MAIN(TestScreenPerception)
#include "tst_screenperception.moc"
