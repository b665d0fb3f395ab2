// SPDX-License-Identifier: MIT
// Calls to the model server in a row share a connection while it is fresh and open, and a
// connection the server closed is never what a call fails on.
#include "server/upstreamclient.h"
#include "testbackend.h"

#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

Q_DECLARE_METATYPE(TestBackend::Response)

namespace {

using namespace std::chrono_literals;

const QByteArray answer = R"({"choices": []})";

} // namespace

class TestUpstreamClient : public QObject {
    Q_OBJECT

private:
    // One call, made on another thread while this one serves the model server.
    static UpstreamReply post(const UpstreamClient& client) {
        const QFuture<UpstreamReply> reply = QtConcurrent::run([&client] {
            return client.post("/chat/completions", "application/json", "{}", 2000ms);
        });
        if (!QTest::qWaitFor([&] { return reply.isFinished(); }, 10000))
            return {};
        return reply.result();
    }

private Q_SLOTS:
    void connections_data() {
        QTest::addColumn<TestBackend::Response>("first");
        QTest::addColumn<bool>("sameConnection");
        TestBackend::Response keptOpen = TestBackend::answer(answer);
        QTest::newRow("kept open: used again") << keptOpen << true;
        TestBackend::Response saysClose = TestBackend::answer(answer);
        saysClose.headers = {{"Connection", "close"}};
        saysClose.closeAfter = true;
        QTest::newRow("closed, as announced") << saysClose << false;
        // As a server does whose idle timeout fires between two calls.
        TestBackend::Response closedSilently = TestBackend::answer(answer);
        closedSilently.closeAfter = true;
        QTest::newRow("closed without a word") << closedSilently << false;
        TestBackend::Response noLength = TestBackend::answer(answer);
        noLength.declareLength = false;
        QTest::newRow("an answer that ends with the connection") << noLength << false;
    }

    void connections() {
        QFETCH(TestBackend::Response, first);
        QFETCH(bool, sameConnection);
        TestBackend upstream;
        QVERIFY(upstream.isListening());
        upstream.respond(first);
        upstream.respond(TestBackend::answer(answer));
        const UpstreamClient client(upstream.baseUrl().toStdString() + "/v1", "k");

        const UpstreamReply one = post(client);
        QVERIFY(one.answered());
        QCOMPARE(one.body, answer.toStdString());
        const UpstreamReply two = post(client);
        QVERIFY(two.answered());
        QCOMPARE(two.status, 200);
        QCOMPARE(two.body, answer.toStdString());
        QCOMPARE(upstream.requests().size(), 2);
        QCOMPARE(upstream.requests().at(0).peerPort == upstream.requests().at(1).peerPort,
                 sameConnection);
    }

    void aConnectionLeftMidAnswerIsNotUsedAgain() {
        TestBackend upstream;
        QVERIFY(upstream.isListening());
        // Slower than the call's deadline: the call gives up while the answer is on its way.
        upstream.respond(TestBackend::answer(answer, 200, 2.5));
        upstream.respond(TestBackend::answer(answer));
        const UpstreamClient client(upstream.baseUrl().toStdString() + "/v1", "k");
        QCOMPARE(post(client).failure, UpstreamReply::Failure::timedOut);
        const UpstreamReply next = post(client);
        QVERIFY(next.answered());
        QCOMPARE(next.body, answer.toStdString());
        QVERIFY(upstream.requests().at(0).peerPort != upstream.requests().at(1).peerPort);
    }
};

QTEST_GUILESS_MAIN(TestUpstreamClient)
#include "tst_upstreamclient.moc"
