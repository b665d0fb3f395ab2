// SPDX-License-Identifier: MIT
#include "backend/backendclient.h"
#include "backend/backendsettings.h"
#include "backend/backendsettingsholder.h"
#include "memory/memorystore.h"
#include "memory/rituals.h"
#include "messagecapture.h"
#include "platform/fake/manualscheduler.h"
#include "platform/fake/memorysettings.h"
#include "platform/timerscheduler.h"
#include "testbackend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString key = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoiYW5vbiJ9.cml0dWFscy1rZXk");
const QString secret = QStringLiteral("abcdef0123456789abcdef0123456789abcdef0123456789");
const QByteArray ritualPath = QByteArrayLiteral("/functions/v1/ritual");

TestBackend::Response answer(int status, const QByteArray& body, double delay = 0) {
    return TestBackend::answer(body, status, delay);
}

} // namespace

class TestRituals : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestBackend> m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ManualScheduler> m_clock;
    std::unique_ptr<MemoryStore> m_memory;
    MemorySettings m_settings;
    BackendSettingsHolder m_backend;
    // The exchange with the test server takes real time while the schedule jumps ahead.
    TimerScheduler m_networkClock;
    std::unique_ptr<BackendClient> m_client;
    QStringList m_said;

    void startAt(const QDateTime& wall) {
        m_client.reset();
        m_clock = std::make_unique<ManualScheduler>(wall);
        m_client = std::make_unique<BackendClient>(m_backend, m_networkClock);
        m_memory = std::make_unique<MemoryStore>(m_dir->path(), *m_clock);
    }
    std::unique_ptr<Rituals> launch() {
        auto rituals = std::make_unique<Rituals>(*m_clock, m_settings, *m_client, *m_memory);
        rituals->onMessage = [this](const QString& text) { m_said.append(text); };
        return rituals;
    }
    // Lets the check-in under way finish.
    void settle(Rituals& rituals) {
        if (!rituals.inFlight())
            return;
        QSignalSpy done(&rituals, &Rituals::inFlightChanged);
        QVERIFY(done.wait(5000));
        QVERIFY(!rituals.inFlight());
    }
    // Advances the clock in steps of the check interval, letting each check-in finish.
    void runFor(Rituals& rituals, double seconds) {
        for (double left = seconds; left > 0; left -= 900) {
            m_clock->advance(std::min(left, 900.0));
            settle(rituals);
        }
    }
    QStringList kindsSent() const {
        QStringList kinds;
        for (const TestBackend::Request& request : m_server->requests())
            kinds << QJsonDocument::fromJson(request.body)
                         .object()
                         .value(QStringLiteral("kind"))
                         .toString();
        return kinds;
    }

private Q_SLOTS:
    void initTestCase() { MessageCapture::install(); }

    void init() {
        MessageCapture::clear();
        m_server = std::make_unique<TestBackend>();
        QVERIFY(m_server->isListening());
        m_server->setFallback(answer(200, R"({"message":"hello"})"));
        m_backend.set(BackendSettings(m_server->baseUrl(), key, secret));
        m_dir = std::make_unique<QTemporaryDir>();
        m_settings = MemorySettings();
        m_settings.setValue(QStringLiteral("quib.rituals.enabled"), true);
        m_said.clear();
    }

    void cleanup() {
        const QString leak = MessageCapture::firstContaining({key, secret});
        QVERIFY2(leak.isEmpty(), qPrintable(leak));
    }

    void launchInTheMorningChecksInOnceThatDay() {
        startAt(QDateTime(QDate(2026, 2, 1), QTime(10, 30)));
        m_memory->record(QStringLiteral("observation"), QStringLiteral("Mail"),
                         QStringLiteral("Sorting the inbox"));
        m_server->respond(answer(200, R"({"message":"  Good morning! \n"})"), ritualPath);
        {
            auto rituals = launch();
            m_clock->advance(24.9);
            QVERIFY(!rituals->inFlight());
            m_clock->advance(0.1);
            QVERIFY(rituals->inFlight());
            settle(*rituals);
        }
        QCOMPARE(m_said, QStringList{QStringLiteral("Good morning!")});
        QVERIFY(MessageCapture::all().contains(QStringLiteral("Rituals.enabled = true")));
        QVERIFY(MessageCapture::all().contains(QStringLiteral("Rituals.fire = morning")));
        QCOMPARE(m_settings.value(QStringLiteral("quib.rituals.lastMorning")).toString(),
                 QStringLiteral("2026-2-1"));
        QCOMPARE(m_server->requests().size(), 1);
        const QJsonObject body =
            QJsonDocument::fromJson(m_server->requests().first().body).object();
        QCOMPARE(body.value(QStringLiteral("kind")).toString(), QStringLiteral("morning"));
        QCOMPARE(body.value(QStringLiteral("hour")).toInt(), 10);
        QCOMPARE(body.value(QStringLiteral("memory")).toArray(),
                 QJsonArray::fromStringList(m_memory->promptContext(40)));

        // Launched again a quarter of an hour later: the morning is done.
        m_clock->advance(15 * 60 - 25);
        auto again = launch();
        runFor(*again, 2 * 3600);
        QCOMPARE(m_server->requests().size(), 1);
    }

    // Over a long run the check-ins come once in each window and nowhere else, also across
    // midnight.
    void scheduledCheckInsKeepToTheirWindows_data() {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<double>("hours");
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<QString>("lastMorning");
        QTest::addColumn<QString>("lastEvening");
        const QDate day(2026, 3, 2);
        QTest::newRow("12:00-17:59")
            << QDateTime(day, QTime(12, 0)) << 5.95 << QStringList() << QString() << QString();
        QTest::newRow("23:00-8:59")
            << QDateTime(day, QTime(23, 0)) << 9.95 << QStringList() << QString() << QString();
        QTest::newRow("23:00 to the next 23:00")
            << QDateTime(day, QTime(23, 0)) << 24.0
            << QStringList{QStringLiteral("morning"), QStringLiteral("evening")}
            << QStringLiteral("2026-3-3") << QStringLiteral("2026-3-3");
        QTest::newRow("from 22:50")
            << QDateTime(day, QTime(22, 50)) << 1.0 << QStringList{QStringLiteral("evening")}
            << QString() << QStringLiteral("2026-3-2");
    }
    void scheduledCheckInsKeepToTheirWindows() {
        QFETCH(QDateTime, from);
        QFETCH(double, hours);
        QFETCH(QStringList, kinds);
        QFETCH(QString, lastMorning);
        QFETCH(QString, lastEvening);
        startAt(from);
        auto rituals = launch();
        runFor(*rituals, hours * 3600);
        QCOMPARE(kindsSent(), kinds);
        QCOMPARE(m_settings.value(QStringLiteral("quib.rituals.lastMorning")).toString(),
                 lastMorning);
        QCOMPARE(m_settings.value(QStringLiteral("quib.rituals.lastEvening")).toString(),
                 lastEvening);
    }

    void failedMorningIsNotRetriedButTheEveningComes() {
        startAt(QDateTime(QDate(2026, 3, 2), QTime(9, 4, 35)));
        m_server->respond(answer(500, R"({"message":"sorry"})"), ritualPath);
        auto rituals = launch();
        runFor(*rituals, 25); // 9:05
        QCOMPARE(kindsSent(), QStringList{QStringLiteral("morning")});
        QVERIFY(m_said.isEmpty());
        runFor(*rituals, 9 * 3600 + 30 * 60); // past 18:30
        QCOMPARE(kindsSent(), (QStringList{QStringLiteral("morning"), QStringLiteral("evening")}));
        QCOMPARE(m_said, QStringList{QStringLiteral("hello")});
    }

    void fireNowPicksByTheHourWhateverTheSwitch_data() {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("kind");
        QTest::newRow("13:59") << QTime(13, 59) << QStringLiteral("morning");
        QTest::newRow("14:00") << QTime(14, 0) << QStringLiteral("evening");
        QTest::newRow("00:10") << QTime(0, 10) << QStringLiteral("morning");
    }
    void fireNowPicksByTheHourWhateverTheSwitch() {
        QFETCH(QTime, time);
        QFETCH(QString, kind);
        m_settings.setValue(QStringLiteral("quib.rituals.enabled"), false);
        startAt(QDateTime(QDate(2026, 3, 2), time));
        m_server->respond(answer(200, R"({"message":"hi"})", 0.3), ritualPath);
        auto rituals = launch();
        rituals->fireNow();
        rituals->fireNow(); // while the first is under way: nothing
        settle(*rituals);
        QCOMPARE(kindsSent(), QStringList{kind});
        QCOMPARE(m_said, QStringList{QStringLiteral("hi")});
        QVERIFY(!m_settings.contains(QStringLiteral("quib.rituals.lastMorning")));
        QVERIFY(!m_settings.contains(QStringLiteral("quib.rituals.lastEvening")));
    }

    void onlyAGoodAnswerIsSaid_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("trimmed") << 200 << QByteArray(R"({"message":" \n Evening! \t"})")
                                 << QStringList{QStringLiteral("Evening!")};
        QTest::newRow("blank") << 200 << QByteArray(R"({"message":" \n "})") << QStringList();
        QTest::newRow("null") << 200 << QByteArray(R"({"message":null})") << QStringList();
        QTest::newRow("missing") << 200 << QByteArray(R"({"other":"x"})") << QStringList();
        QTest::newRow("not JSON") << 200 << QByteArray("Evening!") << QStringList();
        QTest::newRow("201") << 201 << QByteArray(R"({"message":"Evening!"})") << QStringList();
        QTest::newRow("404") << 404 << QByteArray(R"({"message":"Evening!"})") << QStringList();
    }
    void onlyAGoodAnswerIsSaid() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, said);
        startAt(QDateTime(QDate(2026, 3, 2), QTime(19, 0)));
        m_server->respond(answer(status, body), ritualPath);
        auto rituals = launch();
        runFor(*rituals, 25);
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(m_said, said);
    }

    // Without a backend the schedule stays quiet; "say hi" says why it cannot, sending nothing.
    void noBackendSendsNothingAndSayHiSaysWhy() {
        m_backend.set(BackendSettings());
        startAt(QDateTime(QDate(2026, 3, 2), QTime(9, 30)));
        auto rituals = launch();
        runFor(*rituals, 25);
        QVERIFY(m_said.isEmpty());
        QVERIFY(!rituals->backendConfigured());
        rituals->fireNow();
        QVERIFY(!rituals->inFlight());
        QCOMPARE(m_server->requests().size(), 0);
        QCOMPARE(m_said, QStringList{Rituals::needsBackendBubble()});
        QVERIFY(Rituals::needsBackendCaption().contains("Settings…"));
        QVERIFY(!Rituals::needsBackendCaption().contains("TAMSEL_"));
    }

    // The check-ins keep no backend settings of their own: a check-in asks with the ones
    // given last, also when there were none at launch.
    void eachCheckInUsesTheSettingsAsTheyAreThen() {
        const BackendSettings configured = m_backend.settings();
        m_backend.set(BackendSettings());
        startAt(QDateTime(QDate(2026, 3, 2), QTime(9, 30)));
        auto rituals = launch();
        runFor(*rituals, 25);
        QCOMPARE(m_server->requests().size(), 0);

        m_backend.set(configured);
        rituals->fireNow();
        settle(*rituals);
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(m_said, QStringList{QStringLiteral("hello")});

        TestBackend other;
        QVERIFY(other.isListening());
        other.setFallback(answer(200, R"({"message":"from elsewhere"})"));
        const QString otherKey =
            QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoiYW5vbiJ9.bW92ZWQ");
        const QString otherSecret = QStringLiteral("9999888877776666555544443333222211110000");
        m_backend.set(BackendSettings(other.baseUrl(), otherKey, otherSecret));
        rituals->fireNow();
        settle(*rituals);
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(other.requests().size(), 1);
        QCOMPARE(other.requests().first().path, ritualPath);
        QCOMPARE(other.requests().first().header("apikey"), otherKey.toUtf8());
        QCOMPARE(other.requests().first().header("x-quib-secret"), otherSecret.toUtf8());
        QCOMPARE(m_said, (QStringList{QStringLiteral("hello"), QStringLiteral("from elsewhere")}));
    }

    void switchingOffStopsTheSchedule() {
        m_settings.setValue(QStringLiteral("quib.rituals.enabled"), false);
        startAt(QDateTime(QDate(2026, 3, 2), QTime(8, 0)));
        auto rituals = launch();
        QCOMPARE(m_clock->pendingCount(), 0);
        QSignalSpy changed(rituals.get(), &Rituals::enabledChanged);
        rituals->setEnabled(true);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(m_settings.value(QStringLiteral("quib.rituals.enabled")), QVariant(true));
        rituals->setEnabled(false);
        QCOMPARE(m_settings.value(QStringLiteral("quib.rituals.enabled")), QVariant(false));
        runFor(*rituals, 3 * 3600);
        QCOMPARE(m_server->requests().size(), 0);
        QCOMPARE(m_clock->pendingCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestRituals)
#include "tst_rituals.moc"
