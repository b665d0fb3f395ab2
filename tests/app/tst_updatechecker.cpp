// SPDX-License-Identifier: MIT
#include "app/updatechecker.h"
#include "platform/fake/manualscheduler.h"
#include "platform/fake/memorysettings.h"
#include "testbackend.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using Kind = UpdateChecker::Outcome::Kind;

class TestUpdateChecker : public QObject {
    Q_OBJECT

private:
    struct Fixture {
        MemorySettings settings;
        ManualScheduler scheduler;
        TestBackend server;
        UpdateChecker checker{settings, scheduler, QVersionNumber(0, 1, 0)};

        Fixture() {
            settings.setValue(UpdateChecker::feedKey, server.baseUrl() + QStringLiteral("/feed"));
        }
        void answer(QByteArray body, int status = 200) {
            TestBackend::Response response;
            response.status = status;
            response.body = std::move(body);
            server.respond(response);
        }
        UpdateChecker::Outcome check() { return QCoro::waitFor(checker.check()); }
    };

private Q_SLOTS:
    void feedAnswers_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("says");
        QTest::newRow("newer") << QByteArray(
                                      "{\"version\": \"0.2.0\", \"notes\": \"Naps are cosier.\","
                                      "                                  \"page\": "
                                      "\"https://tamsel.example/download\"}")
                               << 200 << int(Kind::newer) << "Tamsel 0.2.0 is out; you have 0.1.0.";
        QTest::newRow("same") << QByteArray(
                                     "{\"version\": \"0.1.0\", \"page\": \"https://t.example/\"}")
                              << 200 << int(Kind::upToDate)
                              << "Tamsel 0.1.0 is the newest version.";
        QTest::newRow("older") << QByteArray(
                                      "{\"version\": \"0.0.9\", \"page\": \"http://t.example/\"}")
                               << 200 << int(Kind::upToDate) << "newest version";
        QTest::newRow("not JSON") << QByteArray("<html>") << 200 << int(Kind::failed)
                                  << "not in the expected format";
        QTest::newRow("no version") << QByteArray("{\"page\": \"https://t.example/\"}") << 200
                                    << int(Kind::failed) << "does not name a version";
        QTest::newRow("version with junk")
            << QByteArray("{\"version\": \"1.0; rm -rf\", \"page\": \"https://t.example/\"}") << 200
            << int(Kind::failed) << "does not name a version";
        QTest::newRow("script link")
            << QByteArray("{\"version\": \"9.0\", \"page\": \"javascript:alert(1)\"}") << 200
            << int(Kind::failed) << "download page is not a web address";
        QTest::newRow("file link")
            << QByteArray("{\"version\": \"9.0\", \"page\": \"file:///etc/passwd\"}") << 200
            << int(Kind::failed) << "download page is not a web address";
        QTest::newRow("server error")
            << QByteArray("{}") << 503 << int(Kind::failed) << "answered with an error (HTTP 503)";
    }
    void feedAnswers() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(int, kind);
        QFETCH(QString, says);
        Fixture f;
        f.answer(body, status);
        const auto outcome = f.check();
        QCOMPARE(int(outcome.kind), kind);
        const auto message = f.checker.message(outcome);
        QVERIFY2(message.text.contains(says), qPrintable(message.text));
        QCOMPARE(message.offersPage, kind == int(Kind::newer));
        if (kind == int(Kind::newer)) {
            QVERIFY(message.text.endsWith(QStringLiteral("\n\nNaps are cosier.")));
            QCOMPARE(outcome.feed->page, QUrl(QStringLiteral("https://tamsel.example/download")));
        }
    }

    void noUsableFeedSetting_data() {
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<int>("kind");
        QTest::newRow("absent") << QVariant() << int(Kind::noFeed);
        QTest::newRow("blank") << QVariant(QStringLiteral("  ")) << int(Kind::noFeed);
        QTest::newRow("wrong type")
            << QVariant(QStringList{QStringLiteral("x")}) << int(Kind::noFeed);
        QTest::newRow("not a web address")
            << QVariant(QStringLiteral("ftp://t.example/feed")) << int(Kind::failed);
    }
    void noUsableFeedSetting() {
        QFETCH(QVariant, setting);
        QFETCH(int, kind);
        Fixture f;
        f.settings.setValue(UpdateChecker::feedKey, setting);
        QCOMPARE(int(f.check().kind), kind);
        QVERIFY(f.server.requests().isEmpty());
        QVERIFY(!f.checker.message({}).text.isEmpty());
    }

    void aHugeFeedIsCutOff() {
        Fixture f;
        TestBackend::Response response;
        response.body = QByteArray(UpdateChecker::maxFeedBytes * 4, ' ');
        response.declareLength = false;
        f.server.respond(response);
        const auto outcome = f.check();
        QCOMPARE(int(outcome.kind), int(Kind::failed));
        QVERIFY2(outcome.reason.contains(QStringLiteral("too large")), qPrintable(outcome.reason));
    }

    void aSlowServerRunsOutOfTime() {
        Fixture f;
        TestBackend::Response response;
        response.delay = 60;
        f.server.respond(response);
        auto task = f.checker.check();
        QSignalSpy received(&f.server, &TestBackend::requestReceived);
        QVERIFY(received.wait(5000));
        f.scheduler.advance(UpdateChecker::timeoutSeconds);
        const auto outcome = QCoro::waitFor(std::move(task));
        QCOMPARE(int(outcome.kind), int(Kind::failed));
        QCOMPARE(outcome.reason, QStringLiteral("The update server did not answer in time."));
    }

    void aServerThatIsNotThereIsSaidClearly() {
        Fixture f;
        QTcpServer gone;
        QVERIFY(gone.listen(QHostAddress::LocalHost));
        const quint16 port = gone.serverPort();
        gone.close();
        f.settings.setValue(UpdateChecker::feedKey,
                            QStringLiteral("http://127.0.0.1:%1/feed").arg(port));
        const auto outcome = f.check();
        QCOMPARE(int(outcome.kind), int(Kind::failed));
        QVERIFY2(
            outcome.reason.startsWith(QStringLiteral("The update server could not be reached")),
            qPrintable(outcome.reason));
    }
};

QTEST_GUILESS_MAIN(TestUpdateChecker)
#include "tst_updatechecker.moc"
